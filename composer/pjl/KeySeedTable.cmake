# Reads the key-seed table file of the secure-print fields: 100 rows of 32
# hexadecimal digits, one row a line; a line that starts with '#' is a
# comment (its bytes are not looked at), an empty line is skipped, and a
# line ends with LF or CR LF.
#
# The file is read whole as bytes (file(READ ... HEX)) and every byte is
# judged: file(STRINGS) would split a line at a NUL or control byte and drop
# bytes outside ASCII, so a damaged row could pass as a whole one. Any other
# byte outside a comment, a row of another length or another number of rows
# stops the configuration with a message naming the line and the byte. The
# messages never show the digits of a row: the table is a secret of the
# printers.
#
# vpc_read_keyseed_table(<file> <out-var>) sets <out-var> to the rows as the
# lines of a C initialiser, "    {0x73, 0xEF, ...},\n" each, the digits as
# the file writes them.
function(vpc_read_keyseed_table file out_var)
  set(where "VPC_KEYSEED_TABLE_FILE")
  file(READ "${file}" hex HEX)
  set(bytes "")
  if(NOT hex STREQUAL "")
    string(REGEX MATCHALL ".." bytes "${hex}")
  endif()

  set(rows "")
  set(count 0)
  set(line 1)
  set(digits "")
  # start: at the beginning of a line; row: inside a row; comment: inside a
  # comment line. A CR is only taken in front of an LF.
  set(state start)
  set(after_cr FALSE)
  # A row ends at its line end, or at the end of the file.
  list(APPEND bytes "end")
  foreach(b IN LISTS bytes)
    if(after_cr AND NOT b STREQUAL "0a")
      message(FATAL_ERROR "${where}: line ${line}: the byte 0x0D (carriage return) is not followed by a line feed")
    endif()
    set(after_cr FALSE)
    if(b STREQUAL "0a" OR b STREQUAL "end")
      if(state STREQUAL "row")
        string(LENGTH "${digits}" len)
        if(NOT len EQUAL 32)
          message(FATAL_ERROR "${where}: line ${line}: row ${count} has ${len} digits, 32 are needed")
        endif()
        if(count EQUAL 100)
          message(FATAL_ERROR "${where}: line ${line}: a row after the 100th, 100 are needed")
        endif()
        string(REGEX REPLACE "([0-9A-Fa-f][0-9A-Fa-f])" "0x\\1, " row_bytes "${digits}")
        string(APPEND rows "    {${row_bytes}},\n")
        math(EXPR count "${count} + 1")
      endif()
      math(EXPR line "${line} + 1")
      set(digits "")
      set(state start)
    elseif(state STREQUAL "comment")
      # A comment's bytes are not looked at.
    elseif(b STREQUAL "0d")
      set(after_cr TRUE)
    elseif(state STREQUAL "start" AND b STREQUAL "23")
      set(state comment)
    elseif(b MATCHES "^(3[0-9]|4[1-6]|6[1-6])$")
      math(EXPR code "0x${b}")
      string(ASCII ${code} digit)
      string(APPEND digits "${digit}")
      set(state row)
    else()
      string(TOUPPER "${b}" shown)
      message(FATAL_ERROR "${where}: line ${line}: the byte 0x${shown} is not a hexadecimal digit "
                          "(a row holds only its 32 digits; '#' at the start of a line begins a comment)")
    endif()
  endforeach()
  if(NOT count EQUAL 100)
    message(FATAL_ERROR "${where}: ${count} rows, 100 are needed")
  endif()
  set(${out_var} "${rows}" PARENT_SCOPE)
endfunction()
