// Where a job reports its status: one Notify(type, value) per event. The
// two enumerations are the one table of notifications that every composer
// and the JNI entry send; the numbers are what the application receives.
#pragma once

namespace VelmoraPDLComposer {
namespace DataStream {

class IPrintingStatusMonitor {
  public:
    enum Enum_PrintingStatusType {
        PRINTING_STATUSTYPE_START = 0,       // value 0
        PRINTING_STATUSTYPE_BEGIN_JOB = 1,   // total pages of the job
        PRINTING_STATUSTYPE_BEGIN_PAGE = 2,  // page number, from 1
        PRINTING_STATUSTYPE_PROGRESS = 3,    // per cent, a whole number
        PRINTING_STATUSTYPE_END_PAGE = 4,    // page number
        PRINTING_STATUSTYPE_END_JOB = 5,     // total pages of the job
        PRINTING_STATUSTYPE_CANCELED = 6,    // value 0
        PRINTING_STATUSTYPE_ERROR = 7,       // one of Enum_PrintingErrorType
    };

    // The values sent with PRINTING_STATUSTYPE_ERROR.
    enum Enum_PrintingErrorType {
        PRINTING_ERRORTYPE_OUT_OF_MEMORY = 1,
        PRINTING_ERRORTYPE_JOB_REFUSED = 2,
        PRINTING_ERRORTYPE_NOT_SUPPORTED_CONTENTS = 3,
        PRINTING_ERRORTYPE_OUTPUT_STREAM = 4,
        PRINTING_ERRORTYPE_NOT_SUPPORTED_COMPRESSION = 6,
        PRINTING_ERRORTYPE_CONTENTS_NOT_AVAILABLE = 7,
        PRINTING_ERRORTYPE_GENERAL = 99,
    };

    IPrintingStatusMonitor() = default;
    virtual ~IPrintingStatusMonitor() = default;
    IPrintingStatusMonitor(const IPrintingStatusMonitor&) = delete;
    IPrintingStatusMonitor& operator=(const IPrintingStatusMonitor&) = delete;

    virtual void Notify(const Enum_PrintingStatusType& type, long value) = 0;
};

}  // namespace DataStream
}  // namespace VelmoraPDLComposer
