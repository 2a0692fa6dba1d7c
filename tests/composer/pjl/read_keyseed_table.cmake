# Runs the build's key-seed table reader on one file, as the configure step
# does, and writes the rows it makes:
#   cmake -DTABLE=<table file> -DOUT=<rows file> -P read_keyseed_table.cmake
include("${CMAKE_CURRENT_LIST_DIR}/../../../composer/pjl/KeySeedTable.cmake")
vpc_read_keyseed_table("${TABLE}" rows)
file(WRITE "${OUT}" "${rows}")
