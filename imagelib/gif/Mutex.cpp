#include "imagelib/gif/Mutex.h"

namespace LumImgLib {

// Constructed unlocked by static initialisation, destroyed at exit.
Mutex g_gif_mutex;

}  // namespace LumImgLib
