# 32-bit x86 with the distribution's multilib compilers (gcc -m32), against
# the i386 libraries that scripts/setup-deps.sh unpacks into a private root
# (.deps/i386-root), so that nothing 32-bit is installed over the system's
# own packages. Used by the x86-32 preset and by the 32-bit libjpeg-turbo
# build of setup-deps.sh.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_C_COMPILER gcc)
set(CMAKE_CXX_COMPILER g++)
set(CMAKE_LIBRARY_ARCHITECTURE i386-linux-gnu)

get_filename_component(VPC_I386_ROOT "${CMAKE_CURRENT_LIST_DIR}/../.deps/i386-root" ABSOLUTE)

# The processor of Android's x86 ABI (i686 with SSSE3), with floating point
# in SSE registers as that ABI computes it: the x87 unit's 80-bit
# intermediates would round layout and scaling sums differently from every
# other build. Large-file support, as Android's 32-bit builds can have it:
# without it off_t is 32 bits and files of 2 GiB or more cannot even be
# opened.
set(_vpc_i386_cflags "-m32 -march=i686 -mssse3 -mfpmath=sse -D_FILE_OFFSET_BITS=64")
set(CMAKE_C_FLAGS_INIT "${_vpc_i386_cflags}")
set(CMAKE_CXX_FLAGS_INIT "${_vpc_i386_cflags}")
# The private root's libraries name others of the root (libtiff needs
# libwebp, libzstd, ...): the linker looks for those there too.
set(_vpc_i386_link "-m32 -Wl,-rpath-link,${VPC_I386_ROOT}/usr/lib/i386-linux-gnu -Wl,-rpath-link,${VPC_I386_ROOT}/lib/i386-linux-gnu")
set(CMAKE_EXE_LINKER_FLAGS_INIT "${_vpc_i386_link}")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "${_vpc_i386_link}")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "${_vpc_i386_link}")

# Libraries, headers and CMake packages come from the private root only;
# programs (cmake, nasm, the JDK's tools named by JAVA_HOME) from the host.
set(CMAKE_FIND_ROOT_PATH "${VPC_I386_ROOT}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(ENV{PKG_CONFIG_LIBDIR} "${VPC_I386_ROOT}/usr/lib/i386-linux-gnu/pkgconfig:${VPC_I386_ROOT}/usr/share/pkgconfig")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "${VPC_I386_ROOT}")
