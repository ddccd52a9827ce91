# lazy_library(target name soname symbol...) gives `target` the functions `symbol...` of the shared
# library `soname` without linking it: each name is a jump through a slot that first holds a stub,
# which dlopens the library, looks the function up and stores it (src/platform/lazy_library.cpp).
# A library only a call or an update needs then costs nothing at start. x86-64 only.
function(lazy_library target name soname)
  set(asm "${CMAKE_BINARY_DIR}/generated/lazy/${name}.S")
  set(lib "qm_lazy_lib_${name}")
  set(names "")
  set(slots "")
  set(code "")
  set(i 0)
  foreach(symbol ${ARGN})
    string(APPEND names ".Lname${i}: .asciz \"${symbol}\"\n")
    string(APPEND slots "  .quad .Lname${i}, .Lfirst${i}\n")
    string(APPEND code
      "  .globl ${symbol}\n  .hidden ${symbol}\n  .type ${symbol}, @function\n  .p2align 4\n"
      "${symbol}:\n  jmp *(.Lentries + 16 * ${i} + 8)(%rip)\n  .size ${symbol}, . - ${symbol}\n"
      ".Lfirst${i}:\n  movl $${i}, %r11d\n  leaq ${lib}(%rip), %r10\n  jmp qm_lazy_thunk\n")
    math(EXPR i "${i} + 1")
  endforeach()
  file(CONFIGURE OUTPUT "${asm}" @ONLY CONTENT
"// Calls into ${soname}, loaded at the first one (made by cmake/lazy_library.cmake).
  .section .rodata
.Lsoname: .asciz \"${soname}\"
${names}
  .data
  .p2align 3
  .globl ${lib}
  .hidden ${lib}
  .type ${lib}, @object
${lib}:
  .quad .Lsoname, ${i}, 0
.Lentries:
${slots}
  .text
${code}
  .section .note.GNU-stack,\"\",@progbits
")
  target_sources(${target} PRIVATE "${asm}")
endfunction()
