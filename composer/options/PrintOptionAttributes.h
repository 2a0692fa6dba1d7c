// Every print option class and the option set, for the readers that build
// options and the composers that read them.
#pragma once

#include "composer/options/IPDLTypeInfo.h"
#include "composer/options/IPrintOptionAttribute.h"
#include "composer/options/LayoutOptions.h"
#include "composer/options/Media.h"
#include "composer/options/PDLType.h"
#include "composer/options/PDLTypeInfos.h"
#include "composer/options/PrintOptionSet.h"
#include "composer/options/StringOptions.h"
#include "composer/options/ValueOptions.h"
