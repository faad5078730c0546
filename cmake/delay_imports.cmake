# vorlane_delay_imports(NAME DLL...) makes NAME an interface library that
# links every function of the named Windows DLLs as a delay import: the DLL is
# loaded by LoadLibrary at the first call into it, not by the loader before
# the program's first instruction.
#
# Why: a DLL that the loader brings in at start-up loads its own imports
# before the program can restrict where DLLs come from, and some system DLLs
# (Wine's user32 and shlwapi among them) import DLLs that Windows would look
# for in the exe's folder first. Loaded later, after SetDefaultDllDirectories,
# they and all they pull in come from the system folder.
#
# The import list of each DLL is read from MinGW-w64's import library (every
# function it exports by name), and dlltool makes the delay-import library.
#
# Code that links NAME is compiled with DECLSPEC_IMPORT empty: MinGW-w64's
# headers otherwise declare Windows' functions dllimport, and the compiler
# calls them through their slots (call *__imp_Name), not through the thunks
# (call Name). In dlltool's 32-bit delay-import libraries the thunk is then
# left out of the exe, and the slot, which must first lead into the thunk's
# second half and so to the delay-load helper, holds 0: the first call jumps
# to address 0 (binutils bug 14339). The 64-bit libraries work either way;
# both builds take the thunks, and tests/release/check_exe.py checks that no
# code but a thunk names a slot.
function(vorlane_delay_imports name)
  find_program(VORLANE_DLLTOOL ${CMAKE_SYSTEM_PROCESSOR}-w64-mingw32-dlltool REQUIRED)
  set(folder ${CMAKE_BINARY_DIR}/delay-imports)
  file(MAKE_DIRECTORY ${folder})
  set(libraries)
  foreach(dll ${ARGN})
    set(import_library ${CMAKE_FIND_ROOT_PATH}/lib/lib${dll}.a)
    execute_process(COMMAND ${CMAKE_NM} -g --defined-only ${import_library}
                    OUTPUT_VARIABLE symbols COMMAND_ERROR_IS_FATAL ANY)
    # A function has a thunk ("T name") and a pointer ("I __imp_name"); a
    # name with a pointer only is data, which cannot be delay-loaded.
    string(REGEX MATCHALL "[^\n]* T [^\n]+" thunks "${symbols}")
    string(REGEX MATCHALL "[^\n]* I __imp_[^\n]+" pointers "${symbols}")
    list(TRANSFORM pointers REPLACE "^.* I __imp_" "")
    list(TRANSFORM thunks REPLACE "^.* T " "")
    set(exports)
    foreach(thunk ${thunks})
      if(thunk IN_LIST pointers)
        # 32-bit C names carry a leading underscore; stdcall ones keep "@n",
        # which --kill-at drops from the name looked up in the DLL.
        if(CMAKE_SYSTEM_PROCESSOR STREQUAL "i686")
          string(REGEX REPLACE "^_" "" thunk "${thunk}")
        endif()
        list(APPEND exports "${thunk}")
      endif()
    endforeach()
    list(REMOVE_DUPLICATES exports)
    list(SORT exports)
    list(JOIN exports "\n  " lines)
    set(def ${folder}/${dll}.def)
    file(CONFIGURE OUTPUT ${def} CONTENT "LIBRARY ${dll}.dll\nEXPORTS\n  ${lines}\n" @ONLY)
    set(library ${folder}/lib${dll}_delay.a)
    add_custom_command(
      OUTPUT ${library}
      # dlltool names its assembler files after --temp-prefix, but the
      # runs of the assembler take an empty file each from TMPDIR (/tmp
      # unless set) and leave it: a folder of this build's own, emptied after.
      COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}/${dll}.tmp
      COMMAND ${CMAKE_COMMAND} -E env TMPDIR=${folder}/${dll}.tmp
              ${VORLANE_DLLTOOL} --input-def ${def} --output-delaylib ${library}
              --dllname ${dll}.dll --kill-at --temp-prefix ${folder}/${dll}_
      COMMAND ${CMAKE_COMMAND} -E rm -rf ${folder}/${dll}.tmp
      DEPENDS ${def}
      COMMENT "Delay-import library of ${dll}.dll")
    list(APPEND libraries ${library})
  endforeach()
  add_custom_target(${name}_libraries DEPENDS ${libraries})
  add_library(${name} INTERFACE)
  add_dependencies(${name} ${name}_libraries)
  target_link_libraries(${name} INTERFACE ${libraries})
  target_compile_definitions(${name} INTERFACE DECLSPEC_IMPORT=)
endfunction()
