# Builds Windows images at build time with clang, lld and llvm-dlltool, and writes next to each
# what llvm-objdump -p (headers, imports, exports) and llvm-readobj (base relocations) say of
# it, so tests compare the loader with the tools rather than with itself.

set(_zorvik_llvm_hints /usr/lib/llvm-16/bin /usr/lib/llvm-15/bin /usr/lib/llvm-14/bin)
find_program(ZORVIK_PE_CLANG NAMES clang clang-16 clang-15 clang-14 HINTS ${_zorvik_llvm_hints})
find_program(ZORVIK_PE_LLD NAMES ld.lld ld.lld-16 ld.lld-15 ld.lld-14 HINTS ${_zorvik_llvm_hints})
find_program(ZORVIK_PE_DLLTOOL NAMES llvm-dlltool llvm-dlltool-16 llvm-dlltool-15 llvm-dlltool-14
  HINTS ${_zorvik_llvm_hints})
find_program(ZORVIK_PE_OBJDUMP NAMES llvm-objdump llvm-objdump-16 llvm-objdump-15 llvm-objdump-14
  HINTS ${_zorvik_llvm_hints})
find_program(ZORVIK_PE_READOBJ NAMES llvm-readobj llvm-readobj-16 llvm-readobj-15 llvm-readobj-14
  HINTS ${_zorvik_llvm_hints})
foreach(tool ZORVIK_PE_CLANG ZORVIK_PE_LLD ZORVIK_PE_DLLTOOL ZORVIK_PE_OBJDUMP ZORVIK_PE_READOBJ)
  if(NOT ${tool})
    message(FATAL_ERROR "${tool} not found: run scripts/install-deps (clang, lld, llvm)")
  endif()
endforeach()
get_filename_component(_zorvik_lld_dir ${ZORVIK_PE_LLD} DIRECTORY)

set(ZORVIK_PE_IMAGE_SOURCES ${CMAKE_CURRENT_LIST_DIR}/images)

# zorvik_pe_import_lib(<output> ARCH <i386|i386:x86-64> DEF <file.def>)
function(zorvik_pe_import_lib output)
  cmake_parse_arguments(ARG "" "ARCH;DEF" "" ${ARGN})
  add_custom_command(OUTPUT ${output}
    COMMAND ${ZORVIK_PE_DLLTOOL} -m ${ARG_ARCH} -d ${ARG_DEF} -l ${output}
    DEPENDS ${ARG_DEF}
    COMMENT "Import library ${output}" VERBATIM)
endfunction()

# zorvik_pe_image(<output> SOURCE <file.c> TRIPLE <triple> BASE <hex> ENTRY <symbol>
#                 [DLL] [DEFINES <d...>] [LIBS <import libs...>])
# Writes <output>, <output>.objdump.txt and <output>.relocs.txt.
function(zorvik_pe_image output)
  cmake_parse_arguments(ARG "DLL" "SOURCE;TRIPLE;BASE;ENTRY" "DEFINES;LIBS" ${ARGN})
  set(kind)
  if(ARG_DLL)
    set(kind -shared)
  endif()
  set(defines)
  foreach(d IN LISTS ARG_DEFINES)
    list(APPEND defines -D${d})
  endforeach()
  add_custom_command(OUTPUT ${output} ${output}.objdump.txt ${output}.relocs.txt
    COMMAND ${ZORVIK_PE_CLANG} --target=${ARG_TRIPLE} -nostdlib -ffreestanding -O1 ${kind}
      -fuse-ld=lld -B${_zorvik_lld_dir} ${defines}
      -Wl,--image-base=${ARG_BASE} -Wl,--no-insert-timestamp -Wl,--fatal-warnings
      -Wl,--entry=${ARG_ENTRY} -o ${output} ${ARG_SOURCE} ${ARG_LIBS}
    COMMAND ${ZORVIK_PE_OBJDUMP} -p ${output} > ${output}.objdump.txt
    COMMAND ${ZORVIK_PE_READOBJ} --coff-basereloc ${output} > ${output}.relocs.txt
    DEPENDS ${ARG_SOURCE} ${ZORVIK_PE_IMAGE_SOURCES}/testimage.h ${ARG_LIBS}
    COMMENT "PE image ${output}" VERBATIM)
endfunction()
