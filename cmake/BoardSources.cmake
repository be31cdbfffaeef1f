# add_board_sources(TARGET BOARD_FILE TUNNEL_SOURCE BANNER_SOURCE): makes the board tool write
# a board file's two boards as C++ sources at build time, when TARGET is built (make the
# programs that compile them depend on it), defining kBoardFileTunnelBoard (compile it
# with tunnelad's board.h on the include path) and kBoardFileBannerBoard (with bannerad's).
# The tool runs on the build machine: the `board` target of this tree, or, in a tree that
# builds for another machine (DOS, the web), the program BOARD_TOOL names.
set(BOARD_TOOL "" CACHE FILEPATH "a board tool built for this machine, for cross builds")

function(add_board_sources target board_file tunnel_source banner_source)
  # The sources are written again whenever the tool changes, as well as the file.
  if(TARGET board)
    set(tool $<TARGET_FILE:board>)
    set(tool_dependency board)
  elseif(BOARD_TOOL)
    set(tool ${BOARD_TOOL})
    set(tool_dependency ${BOARD_TOOL})
  else()
    message(FATAL_ERROR "add_board_sources: no board tool; set BOARD_TOOL to one built natively")
  endif()
  get_filename_component(board_file ${board_file} ABSOLUTE)
  add_custom_command(
    OUTPUT ${tunnel_source} ${banner_source}
    COMMAND ${tool} source ${board_file} --tunnelad ${tunnel_source} --bannerad ${banner_source}
    DEPENDS ${board_file} ${tool_dependency}
    COMMENT "Board sources from ${board_file}"
    VERBATIM)
  add_custom_target(${target} DEPENDS ${tunnel_source} ${banner_source})
endfunction()
