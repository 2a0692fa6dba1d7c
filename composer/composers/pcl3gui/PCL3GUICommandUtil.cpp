/*
 * Writes a PCL3GUI job to a data output: PJL lines, the escape commands that set up a page, and
 * the page's coded rows. CmdBeginPage first turns the options into resolution and raster width
 * members, which the later commands read, and ends by leaving a raster escape sequence open.
 * sendRGBBand and skipBand append to that open sequence, and CmdEndPage ends the raster and feeds
 * the page. One Mode10 compressor, created with the first band, serves all pages, and its seed row
 * goes back to white at each page start and after skipped rows. A failed step returns false at
 * once, but bytes sent before it stay in the output.
 */
#include "composer/composers/pcl3gui/PCL3GUICommandUtil.h"

#include <new>

#include "composer/common/NativeLog.h"
#include "composer/common/VPC_String.h"
#include "composer/options/Media.h"
#include "composer/options/OptionAccess.h"
#include "composer/options/ValueOptions.h"
#include "composer/pjl/PJLConstants.h"

namespace VelmoraPDLComposer {
namespace PDLComposer {
namespace PCL3GUIComposer {

using Common::Util::VPC_String;
using PrintOptionAttribute::Chromaticity;
using PrintOptionAttribute::Duplex;
using PrintOptionAttribute::IPrintOptionAttribute;
using PrintOptionAttribute::Media;
using PrintOptionAttribute::Resolution;

namespace {

constexpr unsigned char kEsc = 0x1B;
constexpr char kFormFeed = 0x0C;
// Decimal text of a signed 32-bit number and its NUL.
constexpr unsigned long kNumberBufferSize = 12;
// Longest text that writeEscCmd sends after the ESC.
constexpr unsigned long kEscTextMax = 31;

constexpr int32_t kResolution300 = 300;
constexpr int32_t kResolution600 = 600;
// Stands in for both axes when the options hold no Resolution; the raster is then twice the media
// width.
constexpr int32_t kDefaultResolution = kResolution600;

// Page set-up blocks, data bytes as the printer expects them.
constexpr unsigned char kJobConfig[] = {0x0B, 0x09, 0x00, 0x00, 0x04};
constexpr unsigned char kPMLConfig[] = {0x50, 0x4D, 0x4C, 0x20, 0x04, 0x00, 0x06, 0x01,
                                        0x04, 0x01, 0x04, 0x01, 0x06, 0x08, 0x01, 0x00};
constexpr unsigned char kMonoConfig[] = {0x0B, 0x01, 0x00, 0x00, 0x02};
constexpr unsigned char kPageConfig[] = {0x0E, 0x03, 0x00, 0x00, 0x00};
constexpr unsigned char kRasterConfig[] = {0x08, 0x09, 0x00, 0x00, 0x07, 0x00, 0x01};
// ESC*o5W and the first three data bytes of a media index and of the two
// borderless extensions; the 16-bit value follows.
constexpr unsigned char kMediaIndexHead[] = {kEsc, '*', 'o', '5', 'W', 0x0D, 0x03, 0x00};
// The 5 in these heads counts the three data bytes given here plus the two that writeCmd appends,
// so a head cannot change length without changing that digit.
constexpr unsigned char kBorderlessHeadA[] = {kEsc, '*', 'o', '5', 'W', 0x0E, 0x02, 0x00};
constexpr unsigned char kBorderlessHeadB[] = {kEsc, '*', 'o', '5', 'W', 0x0E, 0x01, 0x00};
// Borderless extension in pixels: 29 at 300 dpi, 58 else.
constexpr uint16_t kBorderlessExtension300 = 29;
constexpr uint16_t kBorderlessExtension600 = 58;
// Compression mode of the rows, in the raster data configuration.
constexpr unsigned char kCompressionMode10 = 0x0A;

// Pairs the media's paper size ID with the number sent in ESC&l#A.
struct PaperSizeCode {
    int32_t mediaSize;
    int32_t code;
    const char* logLine;  // logged when the size is chosen, or null
};

// Searched from the top, first match wins. Several sizes may share a code, as 13 and 34 do with
// 45.
constexpr PaperSizeCode kPaperSizeCodes[] = {
    {1, 2, nullptr},
    {5, 3, nullptr},
    {7, 1, nullptr},
    {9, 26, nullptr},
    {11, 25, nullptr},
    {13, 45, nullptr},
    {34, 45, nullptr},
    {20, 81, nullptr},
    {27, 90, nullptr},
    {28, 91, nullptr},
    {37, 80, nullptr},
    {70, 73, nullptr},
    {250, 121, "MEDIA_SIZE_PHOTO_BOARDERLESS_3_5X5IN"},
    {252, 74, "MEDIA_SIZE_PHOTO_BOARDERLESS_4X6IN"},
    {254, 122, "MEDIA_SIZE_PHOTO_BOARDERLESS_5X7IN"},
};
// Sent for any size not in the table, so an unlisted size does not fail the page.
constexpr int32_t kOtherPaperSizeCode = 101;

// `command` is the number of ESC&l#M and is signed because -1 occurs; `index` is the 16-bit value
// sent after the media index head.
struct PaperTypeInfo {
    int32_t mediaType;
    int32_t command;
    uint16_t index;
    const char* logLine;  // logged when the type is chosen, or null
};

constexpr PaperTypeInfo kPaperTypeInfos[] = {
    {0, -1, 0x0411, nullptr},
    {1, 0, 0x0001, nullptr},
    {100, 3, 0x042D, "MEDIA_TYPE_PHOTO"},
    {101, 2, 0x0431, "MEDIA_TYPE_COATED"},
};

// Logs a missing media option; callers still have to handle the null.
const Media* GetMedia(const PCL3GUICommandUtil::PrintOptionSet& options) {
    const Media* media = GetOption<Media>(options, IPrintOptionAttribute::ATTRIBUTETYPE_MEDIA);
    if (media == nullptr) VPC_LOGE("Error - Media is null\n");
    return media;
}

}  // namespace

// The output is borrowed: the destructor frees only the compressor. With a raster width of 0,
// sendRGBBand refuses rows until a page has been begun with a usable width.
PCL3GUICommandUtil::PCL3GUICommandUtil(DataStream::IDataOutput* output)
    : m_pDataOutput(output),
      m_nRasterWidth(0),
      m_nXResolution(0),
      m_nYResolution(0),
      m_nBoarderless(0),
      m_pMode10(nullptr) {}

PCL3GUICommandUtil::~PCL3GUICommandUtil() {
    delete m_pMode10;
}

// The null check here also covers methods that call m_pDataOutput directly after a first write
// through this one, since && stops them when it fails.
bool PCL3GUICommandUtil::writeBytes(const unsigned char* bytes, uint32_t length) {
    return m_pDataOutput != nullptr && m_pDataOutput->Write(bytes, length);
}

bool PCL3GUICommandUtil::WriteNullPadding() {
    static const unsigned char zeros[kNullPaddingSize] = {};
    return writeBytes(zeros, kNullPaddingSize);
}

// The reset ESC E goes first and, by failing on a missing output, guards the direct call behind
// it.
bool PCL3GUICommandUtil::WriteEscUEL() {
    return writeEscCmd('E') && m_pDataOutput->Write(kPJLUniversalExitLanguage);
}

bool PCL3GUICommandUtil::WriteEOJ() {
    return m_pDataOutput != nullptr && m_pDataOutput->Write("@PJL EOJ\n");
}

// Sends nothing and succeeds even without an output.
bool PCL3GUICommandUtil::CmdStartVLMPrinter() {
    return true;
}

bool PCL3GUICommandUtil::WritePJL(const PrintOptionSet& options) {
    if (m_pDataOutput == nullptr) return false;
    const Duplex* duplex = GetOption<Duplex>(options, IPrintOptionAttribute::ATTRIBUTETYPE_DUPLEX);
    // A missing duplex option, like a value not listed below, sends no duplex line and leaves the
    // printer's own setting in force.
    if (duplex != nullptr) {
        bool written = true;
        switch (duplex->GetValue()) {
            case Duplex::DUPLEX_OFF:
                written = m_pDataOutput->Write("@PJL SET DUPLEX=OFF\r\n");
                break;
            case Duplex::DUPLEX_LONG_EDGE:
                written = m_pDataOutput->Write("@PJL SET DUPLEX=ON\r\n") &&
                          m_pDataOutput->Write("@PJL SET BINDING=LONGEDGE\r\n");
                break;
            case Duplex::DUPLEX_SHORT_EDGE:
                written = m_pDataOutput->Write("@PJL SET DUPLEX=ON\r\n") &&
                          m_pDataOutput->Write("@PJL SET BINDING=SHORTEDGE\r\n");
                break;
            default:
                break;
        }
        if (!written) return false;
    }
    // Has to be the last PJL line: the printer reads what follows as PCL3GUI, not as PJL.
    return m_pDataOutput->Write("@PJL ENTER LANGUAGE = PCL3GUI\r\n");
}

bool PCL3GUICommandUtil::writeEscCmd(char c) {
    const unsigned char bytes[] = {kEsc, static_cast<unsigned char>(c)};
    return writeBytes(bytes, sizeof bytes);
}

bool PCL3GUICommandUtil::writeEscCmd(const char* text) {
    // Checked before the ESC goes out, so a refused text leaves no lone ESC in the stream.
    if (text == nullptr || VPC_String::GetLength(text) > kEscTextMax) return false;
    const unsigned char esc = kEsc;
    return writeBytes(&esc, 1) && m_pDataOutput->Write(text);
}

// Builds a parameterised command: "&l", 26 and 'A' go out as ESC&l26A.
bool PCL3GUICommandUtil::writeEscCmd(const char* text, int32_t n, char c) {
    return writeEscCmd(text) && writeCmd(n, c);
}

// Appends v high byte first: index 0x0411 follows its head as 04 11.
bool PCL3GUICommandUtil::writeCmd(const unsigned char* bytes, uint32_t length, uint16_t v) {
    const unsigned char value[] = {static_cast<unsigned char>(v >> 8), static_cast<unsigned char>(v & 0xFF)};
    return writeBytes(bytes, length) && writeBytes(value, sizeof value);
}

// Sends number and letter without an ESC, so it can also continue a sequence that is already open.
bool PCL3GUICommandUtil::writeCmd(int32_t n, char c) {
    char digits[kNumberBufferSize + 1];
    if (VPC_String::IntegerToACharString(n, digits, kNumberBufferSize) != 0) return false;
    const unsigned long length = VPC_String::GetLength(digits);
    // The letter replaces the NUL, so the text must be sent by length from here on. The longest
    // number, -2147483648, has 11 characters; the letter lands at index 11 and 12 bytes are sent.
    digits[length] = c;
    return writeBytes(reinterpret_cast<const unsigned char*>(digits), static_cast<uint32_t>(length + 1));
}

// The byte count comes from the data itself: the five bytes of kJobConfig go out behind ESC*o5W.
bool PCL3GUICommandUtil::writeDriverConfig(const unsigned char* data, uint32_t length) {
    return writeEscCmd("*o", static_cast<int32_t>(length), 'W') && writeBytes(data, length);
}

// Must run before any page command, as these read the members it sets. Without media, or at a
// resolution other than 300 or 600, m_nRasterWidth keeps the value it had.
void PCL3GUICommandUtil::setInitValue(const PrintOptionSet& options) {
    const Resolution* resolution =
        GetOption<Resolution>(options, IPrintOptionAttribute::ATTRIBUTETYPE_RESOLUTION);
    m_nXResolution =
        resolution != nullptr ? static_cast<int32_t>(resolution->GetXResolution()) : kDefaultResolution;
    m_nYResolution =
        resolution != nullptr ? static_cast<int32_t>(resolution->GetYResolution()) : kDefaultResolution;
    const Media* media = GetOption<Media>(options, IPrintOptionAttribute::ATTRIBUTETYPE_MEDIA);
    if (media == nullptr) return;
    int64_t width = 0;
    if (m_nXResolution == kResolution600) {
        // Media widths count 300 dpi pixels, so 2550 becomes 5100 at 600 dpi. The 64-bit product
        // lets a doubled width exceed INT32_MAX without overflow, to be caught below.
        width = static_cast<int64_t>(media->GetMediaWidth()) * 2;
    } else if (m_nXResolution == kResolution300) {
        width = media->GetMediaWidth();
    } else {
        return;
    }
    // A width that a 32-bit field cannot hold gives no raster.
    m_nRasterWidth = width > 0 && width <= INT32_MAX ? static_cast<int32_t>(width) : 0;
}

bool PCL3GUICommandUtil::CmdBeginPage(const PrintOptionSet& options) {
    setInitValue(options);
    // The && chain fixes the order of the commands and stops at the first failure. A missing media
    // option, for instance, shows up only in writeMediaSize, after the job and PML blocks have
    // been sent.
    const bool written = writeDriverConfig(kJobConfig, sizeof kJobConfig) &&
                         writeEscCmd("&b", sizeof kPMLConfig, 'W') &&
                         writeBytes(kPMLConfig, sizeof kPMLConfig) && writeEscCmd("&l", 7, 'H') &&
                         writeMediaSize(options) && writeMediaType(options) && writePrintQuality(options) &&
                         writeEscCmd("&l", 0, 'E') && writeEscCmd("&l", 0, 'L');
    if (!written) return false;
    if (m_nBoarderless != 0 && !writeBoarderless(options)) return false;
    // writeBandHeader has to stay last because it leaves ESC*b open for the rows; another escape
    // command after it would end that sequence.
    return writeEscCmd("&l", 0, 'O') && writeMonoMode(options) &&
           writeDriverConfig(kPageConfig, sizeof kPageConfig) &&
           writeDriverConfig(kRasterConfig, sizeof kRasterConfig) && writeBandHeader(0);
}

// Size 9 gives 26 from the table; a size that is not listed gives 101.
int32_t PCL3GUICommandUtil::getPCLPaperSizeID(int32_t mediaSize) {
    for (const PaperSizeCode& entry : kPaperSizeCodes) {
        if (entry.mediaSize != mediaSize) continue;
        if (entry.logLine != nullptr) VPC_LOGE("%s", entry.logLine);
        return entry.code;
    }
    return kOtherPaperSizeCode;
}

// Sets both results only when it returns true. Unlike paper sizes, an unknown type has no
// substitute.
bool PCL3GUICommandUtil::getPCLPaperTypeInfo(int32_t mediaType, int32_t& command, uint16_t& index) {
    for (const PaperTypeInfo& entry : kPaperTypeInfos) {
        if (entry.mediaType != mediaType) continue;
        if (entry.logLine != nullptr) VPC_LOGE("%s", entry.logLine);
        command = entry.command;
        index = entry.index;
        return true;
    }
    return false;
}

bool PCL3GUICommandUtil::writeMediaSize(const PrintOptionSet& options) {
    const Media* media = GetMedia(options);
    if (media == nullptr) return false;
    VPC_LOGE("eMediaSize : %d", static_cast<int>(media->GetPaperSizeID()));
    return writeEscCmd("&l", getPCLPaperSizeID(media->GetPaperSizeID()), 'A');
}

bool PCL3GUICommandUtil::writeMediaType(const PrintOptionSet& options) {
    const Media* media = GetMedia(options);
    if (media == nullptr) return false;
    int32_t command = 0;
    uint16_t index = 0;
    // An unknown type ends the page set-up here, before either media command is sent.
    if (!getPCLPaperTypeInfo(media->GetPaperTypeID(), command, index)) {
        VPC_LOGE("ERROR - Error in getPCLPaperType");
        return false;
    }
    // Type 0 sends ESC&l-1M, then the media index head with 04 11.
    return writeEscCmd("&l", command, 'M') && writeCmd(kMediaIndexHead, sizeof kMediaIndexHead, index);
}

// Takes its numbers from the members, not from the options, so setInitValue must have run; a
// raster width of 0 is sent as it is.
bool PCL3GUICommandUtil::writePrintQuality(const PrintOptionSet&) {
    return writeEscCmd("*r", m_nRasterWidth, 'S') && writeEscCmd("&u", m_nXResolution, 'D') &&
           writeEscCmd("*o", 0, 'M');
}

// Sends the same extension in both commands: 58 pixels go out as 00 3A, 29 as 00 1D.
bool PCL3GUICommandUtil::writeBoarderless(const PrintOptionSet&) {
    const uint16_t extension =
        m_nXResolution == kResolution300 ? kBorderlessExtension300 : kBorderlessExtension600;
    return writeCmd(kBorderlessHeadA, sizeof kBorderlessHeadA, extension) &&
           writeCmd(kBorderlessHeadB, sizeof kBorderlessHeadB, extension);
}

bool PCL3GUICommandUtil::writeMonoMode(const PrintOptionSet& options) {
    const Chromaticity* chromaticity =
        GetOption<Chromaticity>(options, IPrintOptionAttribute::ATTRIBUTETYPE_CHROMATICITY);
    // A missing option fails the page instead of falling back to colour or mono.
    if (chromaticity == nullptr) {
        VPC_LOGE("Error - Chromaticity is null\n");
        return false;
    }
    // Colour needs no command; every other value gets the mono block.
    if (chromaticity->GetValue() == Chromaticity::CHROMATICITY_COLOR) return true;
    return writeDriverConfig(kMonoConfig, sizeof kMonoConfig);
}

// Ignores its argument. Each resolution takes two bytes, high byte first, so 600 goes out as 02
// 58, and only its low 16 bits are sent.
bool PCL3GUICommandUtil::writeBandHeader(int32_t) {
    const unsigned char config[] = {0x06,
                                    0x07,
                                    0x00,
                                    0x01,
                                    static_cast<unsigned char>((m_nXResolution >> 8) & 0xFF),
                                    static_cast<unsigned char>(m_nXResolution & 0xFF),
                                    static_cast<unsigned char>((m_nYResolution >> 8) & 0xFF),
                                    static_cast<unsigned char>(m_nYResolution & 0xFF),
                                    kCompressionMode10,
                                    0x01,
                                    0x20,
                                    0x01};
    // The first row of a page must not be coded against the last row of the page before. On the
    // first page there may be no compressor yet; its constructor starts with a white seed row.
    if (m_pMode10 != nullptr) m_pMode10->initSeedRowBuffer();
    // ESC*b goes out with no number or closing letter. The rows complete it: lower-case letters
    // such as w and y keep a PCL sequence open, so each row needs only its count and letter.
    return writeEscCmd("*g", sizeof config, 'W') && writeBytes(config, sizeof config) &&
           writeEscCmd("*r", 1, 'A') && writeEscCmd("*b");
}

// The first call fixes the compressor's row size, and later widths do not change it; Process
// refuses a row that needs more. A failed allocation leaves the pointer null, so the next band
// tries again.
void PCL3GUICommandUtil::setWidthByte(uint32_t rowBytes) {
    if (m_pMode10 == nullptr) m_pMode10 = new (std::nothrow) Mode10(rowBytes);
}

// Needs the open ESC*b from writeBandHeader. `rowBytes` is the distance between rows in memory,
// which can exceed the bytes coded. The band must be writable because Process changes the row's
// last pixel.
bool PCL3GUICommandUtil::sendRGBBand(unsigned char* band, uint32_t rowBytes, uint32_t rows) {
    setWidthByte(rowBytes);
    if (!isCompressorReady() || band == nullptr) return false;
    // Exactly the raster width is coded: a row's padding to 4 bytes is not
    // part of the page.
    const uint64_t codedBytes = static_cast<uint64_t>(m_nRasterWidth > 0 ? m_nRasterWidth : 0) * 3;
    // Refuses a page without raster width and a band narrower than the page, which would make
    // Process read into the following row.
    if (codedBytes == 0 || codedBytes > rowBytes) return false;
    for (uint32_t i = 0; i < rows; ++i) {
        // The offset is computed in 64 bits, since row number times row size can pass 32 bits.
        unsigned char* row = band + static_cast<uint64_t>(i) * rowBytes;
        if (!m_pMode10->Process(row, static_cast<uint32_t>(codedBytes))) return false;
        const uint32_t size = m_pMode10->getCompressedSize();
        if (!writeCmd(static_cast<int32_t>(size), 'w')) return false;
        // A row equal to its seed codes to 0 bytes and goes out as just 0w, which still has to be
        // sent so that the printer moves down a row.
        if (size > 0 && !writeBytes(m_pMode10->getCompressedBuffer(), size)) return false;
    }
    return true;
}

// Continues the open ESC*b sequence: 50 rows add 50y. A count of zero or less sends nothing and
// keeps the seed row.
bool PCL3GUICommandUtil::skipBand(int32_t rows) {
    if (rows <= 0) return true;
    if (!writeCmd(rows, 'y')) return false;
    // The row after the gap is coded against white, not against the last row sent before it.
    if (m_pMode10 != nullptr) m_pMode10->initSeedRowBuffer();
    return true;
}

bool PCL3GUICommandUtil::CmdEndPage(uint16_t) {
    // The new ESC ends the open ESC*b sequence, ESC*rC ends the raster, and only then does the
    // form feed eject the page. The argument is not used.
    return writeEscCmd("*rC") && writeBytes(reinterpret_cast<const unsigned char*>(&kFormFeed), 1);
}

}  // namespace PCL3GUIComposer
}  // namespace PDLComposer
}  // namespace VelmoraPDLComposer
