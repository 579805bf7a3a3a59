# cmake -DINPUT=<dll or empty> -DOUTPUT=<file.cpp> -P EmbedKitImage.cmake
# Writes the kit's bytes into a source file as zorvik::look::SkinKitImage(); without an
# input, an empty image.
set(bytes "")
if(INPUT)
  file(READ ${INPUT} hex HEX)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(REGEX REPLACE "((0x..,){16})" "\\1\n    " bytes "${bytes}")
endif()
if(bytes STREQUAL "")
  set(body "std::span<const std::uint8_t> SkinKitImage() { return {}; }\n")
else()
  set(body "namespace {\n\nalignas(16) constexpr std::uint8_t kImage[] = {\n    ${bytes}\n};\n\n}  // namespace\n\nstd::span<const std::uint8_t> SkinKitImage() { return kImage; }\n")
endif()
file(WRITE ${OUTPUT}.new
  "// Generated at build time from the skin kit's DLL (src/look/kit); do not edit.\n"
  "#include \"look/SkinKit.h\"\n\n"
  "namespace zorvik::look {\n\n${body}\n}  // namespace zorvik::look\n")
file(COPY_FILE ${OUTPUT}.new ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.new)
