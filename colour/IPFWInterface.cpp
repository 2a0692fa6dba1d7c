// The IPFW C functions over CInterfaceManager.
#include "colour/IPFWInterface.h"

#include <new>

#include "colour/CInterfaceManager.h"

// The pipeline allocates through nothrow paths; a standard container that
// still runs out of memory must not unwind into a C caller.
extern "C" {

void* IPFW_CreateHandle(char* createString, TVCMSReturnFlag* flag) {
    if (createString == nullptr || flag == nullptr) return nullptr;
    CInterfaceManager* manager = new (std::nothrow) CInterfaceManager();
    if (manager == nullptr) return nullptr;
    int created = 0;
    try {
        created = manager->CreateHandle(createString, flag);
    } catch (...) {
        created = 0;
    }
    if (!created) {
        delete manager;
        return nullptr;
    }
    return manager;
}

int IPFW_InitializeConversion(void* handle, char* conversionString, TVCMSReturnInfo* info) {
    if (handle == nullptr || conversionString == nullptr || info == nullptr) return 0;
    try {
        return static_cast<CInterfaceManager*>(handle)->InitializeConversion(conversionString, info);
    } catch (...) {
        return 0;
    }
}

int IPFW_Process(void* handle, unsigned type, void* source, void* destination) {
    if (handle == nullptr || source == nullptr || destination == nullptr) return 0;
    try {
        return static_cast<CInterfaceManager*>(handle)->Process(type, source, destination);
    } catch (...) {
        return 0;
    }
}

int IPFW_ReleaseHandle(void* handle) {
    if (handle == nullptr) return 0;
    CInterfaceManager* manager = static_cast<CInterfaceManager*>(handle);
    const int result = manager->ReleaseHandle();
    delete manager;
    return result;
}

}  // extern "C"
