# Builds a language file into the program: writes OUTPUT, a C++ source whose
# function FUNCTION returns the file's text as it stands, in one raw string.
# Run as a script at build time:
#   cmake -DINPUT=English.xml -DOUTPUT=BuiltinEnglish.cpp -DFUNCTION=BuiltinEnglishXml
#         -DLIMIT=65536 -P EmbedLanguageFile.cmake
# The file's size is bounded by LIMIT bytes (the source is as large as the
# file, and every program carries it); a larger file fails the build, naming
# the file and the limit.
foreach(arg INPUT OUTPUT FUNCTION LIMIT)
  if(NOT DEFINED ${arg})
    message(FATAL_ERROR "EmbedLanguageFile: ${arg} is not given")
  endif()
endforeach()

file(SIZE "${INPUT}" size)
if(size GREATER LIMIT)
  message(FATAL_ERROR "${INPUT} is ${size} bytes: the program carries at most ${LIMIT} bytes of built-in texts")
endif()
file(READ "${INPUT}" text)
# The raw string ends at its delimiter: a file that holds it cannot be carried.
set(delimiter "brelk_texts")
string(FIND "${text}" ")${delimiter}\"" clash)
if(NOT clash EQUAL -1)
  message(FATAL_ERROR "${INPUT} holds the text )${delimiter}\" and cannot be built in")
endif()

get_filename_component(name "${INPUT}" NAME)
set(source "// Made at build time from ${name}: a build product, not a source to edit.\n")
string(APPEND source "#include \"BuiltinTexts.h\"\n\n")
string(APPEND source "std::string_view ${FUNCTION}()\n{\n    return R\"${delimiter}(${text})${delimiter}\";\n}\n")
file(WRITE "${OUTPUT}" "${source}")
