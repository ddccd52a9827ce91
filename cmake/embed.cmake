# embed_files(target name1 file1 name2 file2 ...) makes a static library holding
# each file's bytes as `qm_asset_<name>` / `qm_asset_<name>_size`.
function(embed_files target)
  set(asm "${CMAKE_CURRENT_BINARY_DIR}/${target}.S")
  set(text "")
  set(deps "")
  set(args ${ARGN})
  list(LENGTH args n)
  math(EXPR last "${n} - 1")
  foreach(i RANGE 0 ${last} 2)
    math(EXPR j "${i} + 1")
    list(GET args ${i} name)
    list(GET args ${j} file)
    set(path "${CMAKE_CURRENT_SOURCE_DIR}/${file}")
    list(APPEND deps "${path}")
    string(APPEND text
      "  .section .rodata.qm_asset_${name},\"a\"\n"
      "  .global qm_asset_${name}\n  .type qm_asset_${name}, @object\n  .balign 16\n"
      "qm_asset_${name}:\n  .incbin \"${path}\"\nqm_asset_${name}_end:\n  .byte 0\n"
      "  .global qm_asset_${name}_size\n  .type qm_asset_${name}_size, @object\n  .balign 8\n"
      "qm_asset_${name}_size:\n  .quad qm_asset_${name}_end - qm_asset_${name}\n")
  endforeach()
  string(APPEND text "  .section .note.GNU-stack,\"\",@progbits\n")
  file(CONFIGURE OUTPUT "${asm}" CONTENT "${text}")
  add_library(${target} STATIC "${asm}")
  set_source_files_properties("${asm}" PROPERTIES OBJECT_DEPENDS "${deps}")
endfunction()
