// Compression modes and properties shared by the VPL version filters and the
// compressors of this subsystem.
#ifndef COMPRESSION_COMPMODE_H
#define COMPRESSION_COMPMODE_H

// The method a compressor is created for. Values are those of the VPL
// wire format; any other value makes a buffered compressor copy its rows
// unchanged (COMPMODE_RAW_COPY).
enum CompMode : int {
    COMPMODE_NONE = 0,              // no output
    COMPMODE_RAW_COPY = 10,         // answered by a buffered compressor for modes it does not know
    COMPMODE_FRAME_TIFF = 14,       // FrameTiffComp
    COMPMODE_FBB = 17,              // XORFBB_BMP_Data_En
    COMPMODE_LZW = 18,              // XORLZW77_BMP_Data_En
    COMPMODE_JBIG = 19,             // T.82, one image per call (buffered) or across calls (streaming)
    COMPMODE_FRAME_BYTE_TIFF = 71,  // FrameByteTiffComp
    COMPMODE_RLE = 80,              // RLEConvert
    COMPMODE_DELTA_ROW = 81,        // DeltaRowCompression
    COMPMODE_AUTO = 100,            // FBB or LZW, decided per call
    COMPMODE_BEST_OF_1 = 101,       // best-of choices: always decide on no output
    COMPMODE_BEST_OF_2 = 102,
    COMPMODE_BEST_OF_3 = 103
};

// Properties set through ICompressor::setProperty. Which compressor takes
// which is listed at BufferedCompressor and StreamCompressor.
enum enumCompProperty : int {
    COMPPROP_STREAM_VALUE0 = 0,    // kept by the streaming compressor (default 75), not read
    COMPPROP_STREAM_VALUE1 = 1,    // kept by the streaming compressor (default 2), not read
    COMPPROP_LINES = 2,            // streaming: the image height, set by init
    COMPPROP_BAND_INDEX = 3,       // buffered: band number on the page, for the FBB level (default 0)
    COMPPROP_BAND_COUNT = 4,       // buffered: bands on the page, for the FBB level (default 1)
    COMPPROP_RESOLUTION = 5,       // buffered: dpi, for the FBB level and COMPMODE_AUTO (default 600)
    COMPPROP_AUTO_ALLOWS_LZW = 6,  // buffered: non-zero lets COMPMODE_AUTO choose LZW (default 0)
    COMPPROP_JBIG_NO_TP = 7        // both: non-zero codes JBIG without typical prediction (default 0)
};

// Results of ICompressor::compress below zero: nothing was produced and the
// compressed size is 0.
enum : int {
    COMP_ERR_ARGUMENT = -1,  // null rows, sizes out of range, or a call the compressor's state does not allow
    COMP_ERR_NOMEM = -2,     // a buffer could not be allocated
    COMP_ERR_CODEC = -3,     // the codec refused the band
    COMP_ERR_OVERFLOW = -4   // the compressed data outgrew what the output can hold
};

#endif  // COMPRESSION_COMPMODE_H
