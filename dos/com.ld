/* A tiny-model .COM: one 64 KiB segment holding the program segment prefix (0..FFh), the code
   from 100h, the read-only and initialised data, the board block (dos/board_block.h) and the
   room a longer one is loaded into, the zeroed data and, at the top, the stack that DOS starts
   at FFFEh. Only the loaded sections go into the file; start.S zeroes .bss. */
OUTPUT_FORMAT("elf32-i386")
OUTPUT_ARCH(i386)
ENTRY(_start)

STACK_BYTES = 0x1000;

SECTIONS
{
  . = 0x100;
  /* The damaged block's line stays with the code (dos/board_block.h); a link-time optimised
     build drops its section attribute and names it as data of its own, so it is taken by name. */
  .text : { KEEP(*(.text.start)) *(.text .text.*) *(.rodata.*RefuseDamagedBlock*kReport) }
  .rodata : { *(.rodata .rodata.*) }
  .data : { *(.data .data.*) }
  /* The board block, last in the file, and the room behind it that a longer block fills. */
  .board : { __board_block = .; KEEP(*(.board)) }
  .board_room (NOLOAD) : { KEEP(*(.bss.board_room)) }
  .bss (NOLOAD) : {
    __bss_start = .;
    *(.bss .bss.*) *(COMMON)
    __bss_end = .;
  }
  /DISCARD/ : { *(.comment) *(.note*) *(.eh_frame*) *(.init_array*) *(.fini_array*) *(.ctors*) *(.dtors*) }
}

ASSERT(__bss_end + STACK_BYTES <= 0xFFFE, "code, data, .bss and the stack do not fit below FFFEh")
