# SPDX-FileCopyrightText: The Brindlemoor School Trip authors
# SPDX-License-Identifier: MIT
# Run at install time: writes the menu entry BM_ENTRY_IN to BM_ENTRY_OUT with its Exec line
# naming BM_PROGRAM, the program's installed path. A path with characters the desktop entry
# format reserves is quoted, with `"`, `` ` ``, `$` and `\` escaped (and `\` once more for the
# entry's string escaping).
file(READ "${BM_ENTRY_IN}" entry)
set(exec "${BM_PROGRAM}")
if(exec MATCHES "[] \t\"'\\><~|&;$*?#()`[]")
  string(REPLACE "\\" "\\\\" exec "${exec}")
  string(REPLACE "\"" "\\\"" exec "${exec}")
  string(REPLACE "`" "\\`" exec "${exec}")
  string(REPLACE "$" "\\$" exec "${exec}")
  string(REPLACE "\\" "\\\\" exec "${exec}")
  set(exec "\"${exec}\"")
endif()
string(REGEX MATCH "(^|\n)Exec=[^\n]*" old "${entry}")
if(NOT old)
  message(FATAL_ERROR "${BM_ENTRY_IN} has no Exec line")
endif()
string(REGEX REPLACE "^\n" "" old "${old}")
string(REPLACE "${old}" "Exec=${exec}" entry "${entry}")
file(WRITE "${BM_ENTRY_OUT}" "${entry}")
