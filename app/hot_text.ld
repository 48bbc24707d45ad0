/* The code that a run of the program in a terminal executes, from its
 * start to the picture, gathered at the front of its text (the linker
 * inserts this section before the usual .text; the program is compiled
 * with -ffunction-sections, so that each function is a section of its
 * own).
 *
 * Why: the kernel maps a program's text into memory 64 KiB around each
 * page that runs (fault-around), so code spread over the whole text made
 * nearly all of it resident: about 480 KiB of 550 for some 70 KiB that a
 * terminal run executes. Gathered here (123 KiB), the run keeps about 170
 * KiB of the text resident (docs/performance.md, step 9).
 *
 * The list follows what the run executes (valgrind --tool=callgrind in a
 * 200 x 70 terminal, from the start to the picture of each of the menu's
 * choices, the centre's question among them). Whole files where
 * most of their code runs (".text._Z*" takes a file's C++ functions but
 * not the cold parts that the compiler splits off into .text.unlikely);
 * single functions of files that are mostly off the path. A name that no
 * longer matches costs memory only, never behaviour: the function then
 * stays in .text with the rest. */
SECTIONS
{
  .text.hot_path :
  {
    /* The start: the C runtime's entry, main and the static constructors. */
    *crt1.o(.text)
    *crtbegin*.o(.text)
    *(.text.startup .text.startup.*)

    /* The program's code on the way to the picture. */
    *projections.dir/app/main.cpp.o(.text._Z*)
    *libapp.a:program.cpp.o(.text._Z*)
    *libapp.a:picture.cpp.o(.text._Z*)
    *libapp.a:globals.cpp.o(.text._Z*)
    *libapp.a:command_line.cpp.o(.text._Z16ParseCommandLine*)
    *libplatform_console.a:*(.text._Z*)
    *libplatform_readkey.a:*(.text._Z*)
    *libplatform_numbers.a:*(.text._Z*)
    *libplatform_heap.a:*(.text._Z*)
    *libplatform_graph.a:*(.text._Z*)
    *libplatform_terminal.a:*(.text._Z*)
    *libmodel.a:*(.text._Z*)
    *libmatrix.a:*(.text._Z*)
    *libfit.a:*(.text._Z*)
    *libprojection.a:*(.text._Z*)
    *libdraw.a:*(.text._Z*)
    *libvisibility.a:visibility.cpp.o(.text._Z?Eye* .text._Z??Eye*)

    /* The terminal display and the X11 window, the two displays that
       runs without a file use most, and what the SDL2 window runs to say
       that it is not there. */
    *libdisplay_terminal.a:terminal_display.cpp.o(.text._Z*)
    *libdisplay_terminal.a:braille.cpp.o(.text._Z*)
    *libdisplay_terminal.a:sixel.cpp.o(.text._Z13SixelCellSize*)
    *libdisplay_x11.a:*(.text._Z*)
    *libplatform_display.a:*(.text._Z*)
    *libdisplay_sdl.a:sdl_display.cpp.o(.text._ZN12_GLOBAL__N_17PresentEv)

    /* Inline functions of the standard library, kept from whichever file
       comes first, and the C++ runtime's own that the path calls. */
    *(.text._ZNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEE*)
    *(.text._ZNSt7__cxx119to_string*)
    *(.text._ZStplIcSt11char_traitsIcESaIcEE*)
    *(.text._ZN11CommandLine* .text._ZN11Framebuffer* .text._ZN10WaitResult*)
    *libstdc++.a:new_op*.o(.text*)
    *libstdc++.a:del_op*.o(.text*)
    *libstdc++.a:chrono.o(.text*)
    *libstdc++.a:guard.o(.text*)
  }
}
INSERT BEFORE .text;
