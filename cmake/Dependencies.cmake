# Outside libraries. libjpeg-turbo comes from scripts/setup-deps.sh as a
# static, position-independent archive with the version-8 interface; the
# others are Debian's shared libraries.

set(VPC_JPEG_ROOT "${VPC_DEPS_DIR}/libjpeg-turbo" CACHE PATH "libjpeg-turbo built by setup-deps.sh")
if(NOT EXISTS "${VPC_JPEG_ROOT}/lib/libjpeg.a")
  message(FATAL_ERROR "libjpeg-turbo not found in ${VPC_JPEG_ROOT}: run scripts/setup-deps.sh first")
endif()
add_library(vpc_libjpeg STATIC IMPORTED GLOBAL)
set_target_properties(vpc_libjpeg PROPERTIES
  IMPORTED_LOCATION "${VPC_JPEG_ROOT}/lib/libjpeg.a"
  INTERFACE_INCLUDE_DIRECTORIES "${VPC_JPEG_ROOT}/include")
set(VPC_DJPEG "${VPC_JPEG_ROOT}/bin/djpeg" CACHE FILEPATH "djpeg of the same libjpeg-turbo build")
set(VPC_CJPEG "${VPC_JPEG_ROOT}/bin/cjpeg" CACHE FILEPATH "cjpeg of the same libjpeg-turbo build")

find_package(PNG REQUIRED)
find_package(TIFF REQUIRED)
find_package(GIF REQUIRED)
find_package(ZLIB REQUIRED)
find_package(Threads REQUIRED)

if(NOT DEFINED ENV{JAVA_HOME} AND EXISTS /usr/lib/jvm/java-17-openjdk-amd64)
  set(ENV{JAVA_HOME} /usr/lib/jvm/java-17-openjdk-amd64)
endif()
# The JVM and jni.h only: nothing here uses AWT, which a headless JDK (the
# 32-bit one among them) may not carry.
find_package(JNI REQUIRED COMPONENTS JVM)
find_package(Java 17 REQUIRED COMPONENTS Development Runtime)
include(UseJava)

find_package(GTest REQUIRED)
include(GoogleTest)
if(VPC_BUILD_BENCH AND NOT VPC_FUZZ)
  find_package(benchmark REQUIRED)
endif()

# Test-only witnesses.
find_library(VPC_JBIG_LIB jbig REQUIRED)
find_path(VPC_JBIG_INCLUDE jbig.h REQUIRED)
find_package(OpenSSL REQUIRED COMPONENTS Crypto)
# The jars are the host's in every build, also one for another architecture.
find_file(VPC_JUNIT_JAR NAMES junit4.jar PATHS /usr/share/java REQUIRED NO_CMAKE_FIND_ROOT_PATH)
find_file(VPC_HAMCREST_JAR NAMES hamcrest-core.jar hamcrest.jar PATHS /usr/share/java REQUIRED
  NO_CMAKE_FIND_ROOT_PATH)

# The JVM the embedded-VM tests start.
get_filename_component(_jvm_dir "${JAVA_JVM_LIBRARY}" DIRECTORY)
set(VPC_JVM_LIBRARY "${JAVA_JVM_LIBRARY}" CACHE FILEPATH "libjvm.so for embedded-VM tests")
