// The CTS C interface over CCTSDecoder.
#include "colour/VCMSCTSInterface.h"

#include <new>

#include "colour/CCTSDecoder.h"

extern "C" {

void* VCMS_CreateCTSHandle(char* ctsPath, char* ucsPath, unsigned char* image) {
    CCTSDecoder* decoder = new (std::nothrow) CCTSDecoder();
    if (decoder == nullptr) return nullptr;
    if (!decoder->StartCTSService(ctsPath, ucsPath, image)) {
        delete decoder;
        return nullptr;
    }
    return decoder;
}

unsigned char* VCMS_GetCTSService(void* handle, unsigned tableId, signed char* signature,
                                  int signatureLength) {
    if (handle == nullptr) return nullptr;
    return static_cast<CCTSDecoder*>(handle)->GetCTSService(tableId, signature, signatureLength);
}

unsigned VCMS_GetCTSTableSize(unsigned char* table) {
    return CCTSDecoder::GetTableSize(table);
}

int VCMS_ReleaseCTSTable(unsigned char* table) {
    CCTSDecoder::ReleaseTable(table);
    return 1;
}

int VCMS_ReleaseCTSHandle(void* handle) {
    if (handle == nullptr) return 0;
    CCTSDecoder* decoder = static_cast<CCTSDecoder*>(handle);
    decoder->CloseCTSService();
    delete decoder;
    return 1;
}

}  // extern "C"
