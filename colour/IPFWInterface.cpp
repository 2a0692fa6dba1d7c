// The IPFW C functions over CInterfaceManager.
#include "colour/IPFWInterface.h"

#include <new>

#include "colour/CInterfaceManager.h"

extern "C" {

void* IPFW_CreateHandle(char* createString, TVCMSReturnFlag* flag) {
    if (createString == nullptr || flag == nullptr) return nullptr;
    CInterfaceManager* manager = new (std::nothrow) CInterfaceManager();
    if (manager == nullptr) return nullptr;
    if (!manager->CreateHandle(createString, flag)) {
        delete manager;
        return nullptr;
    }
    return manager;
}

int IPFW_InitializeConversion(void* handle, char* conversionString, TVCMSReturnInfo* info) {
    if (handle == nullptr || conversionString == nullptr || info == nullptr) return 0;
    return static_cast<CInterfaceManager*>(handle)->InitializeConversion(conversionString, info);
}

int IPFW_Process(void* handle, unsigned type, void* source, void* destination) {
    if (handle == nullptr || source == nullptr || destination == nullptr) return 0;
    return static_cast<CInterfaceManager*>(handle)->Process(type, source, destination);
}

int IPFW_ReleaseHandle(void* handle) {
    if (handle == nullptr) return 0;
    CInterfaceManager* manager = static_cast<CInterfaceManager*>(handle);
    const int result = manager->ReleaseHandle();
    delete manager;
    return result;
}

}  // extern "C"
