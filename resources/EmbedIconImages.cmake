# Writes OUT, a C++ source holding the icon's pictures: one PNG per size in SIZES, read from
# DIR/<n>x<n>/zub.png, as the array ZubIconImages (resources/ZubResources.h).
set(body "// Written by the build from resources/icons/zub.svg (EmbedIconImages.cmake): do not edit.\n")
string(APPEND body "#include \"resources/ZubResources.h\"\n\nnamespace {\n\n")
set(entries "")
foreach(size ${SIZES})
  file(READ ${DIR}/${size}x${size}/zub.png hex HEX)
  string(REGEX REPLACE "(..)" "0x\\1," bytes "${hex}")
  string(APPEND body "const unsigned char Png${size}[] = {${bytes}};\n")
  string(APPEND entries "    {${size}, Png${size}, sizeof Png${size}},\n")
endforeach()
string(APPEND body "\n}  // namespace\n\nconst TIconImage ZubIconImages[ZubIconSizes] = {\n${entries}};\n")
file(WRITE ${OUT}.new "${body}")
file(RENAME ${OUT}.new ${OUT})
