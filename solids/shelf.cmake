# Writes the bundled solids into one source fragment that shelf.cpp builds
# into the program, so that the program has them without an installed tree:
#   cmake -DOUTPUT=FILE -DFILES="a.off|b.off|..." -P shelf.cmake
# Each becomes {name, description, text}: its file's name without ".off",
# the words of its first comment line, and the whole file. The fragment is
# rewritten only when it changes.
string(REPLACE "|" ";" files "${FILES}")
set(entries "")
foreach(file ${files})
  get_filename_component(name ${file} NAME_WE)
  if(NOT name MATCHES "^[a-z][a-z0-9-]*$")
    message(FATAL_ERROR "${file}: a bundled solid's name is a bare word of lower-case letters, digits and '-'")
  endif()
  file(READ ${file} text)
  if(NOT text MATCHES "(^|\n)#[ \t]*([^\n]*[^ \t\r\n])")
    message(FATAL_ERROR "${file}: no comment line with the solid's description")
  endif()
  set(description "${CMAKE_MATCH_2}")
  if(description MATCHES "[\"\\\\]")
    message(FATAL_ERROR "${file}: the description may not have a '\"' or a '\\'")
  endif()
  string(FIND "${text}" ")off\"" end)
  if(NOT end EQUAL -1)
    message(FATAL_ERROR "${file}: the text may not have ')off\"' in it")
  endif()
  string(APPEND entries "    {\"${name}\", \"${description}\",\n     R\"off(${text})off\"},\n")
endforeach()
file(WRITE ${OUTPUT}.new "// Made by solids/shelf.cmake from solids/shelf/*.off.\n${entries}")
file(COPY_FILE ${OUTPUT}.new ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.new)
