// The stage entries of the pipeline: one plain function per stage with the
// four-argument protocol of TIPFWStageEntry.
//
//   op 1 create the service into param->pHandle
//   op 2 decide whether the stage takes part and fill its TVCMSIPApplyInfo (a)
//   op 3 process the band a (source) into b (destination), at param->nRow
//   op 4 release the service
//
// Ops 1, 2 and 4 answer 1 or 0; op 3 answers an EVCMSBandResult. CM and HT
// have services; BC, AC and the extension slots answer 0 to everything.
#pragma once

#include "colour/VCMSTypes.h"

int CMIPMain(unsigned op, void* a, void* b, TIPFWServiceParam* param);
int HTIPMain(unsigned op, void* a, void* b, TIPFWServiceParam* param);
int BCIPMain(unsigned op, void* a, void* b, TIPFWServiceParam* param);
int ACIPMain(unsigned op, void* a, void* b, TIPFWServiceParam* param);

// The sixteen extension slots.
int EXIPMain00(unsigned op, void* a, void* b, TIPFWServiceParam* param);
int EXIPMain01(unsigned op, void* a, void* b, TIPFWServiceParam* param);
int EXIPMain02(unsigned op, void* a, void* b, TIPFWServiceParam* param);
int EXIPMain03(unsigned op, void* a, void* b, TIPFWServiceParam* param);
int EXIPMain04(unsigned op, void* a, void* b, TIPFWServiceParam* param);
int EXIPMain05(unsigned op, void* a, void* b, TIPFWServiceParam* param);
int EXIPMain06(unsigned op, void* a, void* b, TIPFWServiceParam* param);
int EXIPMain07(unsigned op, void* a, void* b, TIPFWServiceParam* param);
int EXIPMain08(unsigned op, void* a, void* b, TIPFWServiceParam* param);
int EXIPMain09(unsigned op, void* a, void* b, TIPFWServiceParam* param);
int EXIPMain10(unsigned op, void* a, void* b, TIPFWServiceParam* param);
int EXIPMain11(unsigned op, void* a, void* b, TIPFWServiceParam* param);
int EXIPMain12(unsigned op, void* a, void* b, TIPFWServiceParam* param);
int EXIPMain13(unsigned op, void* a, void* b, TIPFWServiceParam* param);
int EXIPMain14(unsigned op, void* a, void* b, TIPFWServiceParam* param);
int EXIPMain15(unsigned op, void* a, void* b, TIPFWServiceParam* param);

// The same, in slot order.
constexpr int VCMS_EX_SLOTS = 16;
extern const TIPFWStageEntry g_aEXIPMain[VCMS_EX_SLOTS];
