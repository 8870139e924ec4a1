# Fails when the rules reach outside their world: a file of the rules'
# folder that reads the clock or the option switches, writes a message slot or
# the status line, or prints. The caller hands the time and the switches in
# (game/game_tick.h) and shows, prints and plays what the rules report.
# Run with -DSOURCE_DIR=... -DFOLDER=game
set(forbidden
  "#[ \t]*include[ \t]*[<\"](gfx/clock\\.h|gfx/options\\.h|hud/[a-z_]+\\.h|iostream|cstdio|stdio\\.h)[\">]"
  "clockNow[ \t]*\\("
  "glfwGetTime"
  "(^|[^A-Za-z_.])options\\."
  "setMessage[ \t]*\\("
  "showStatus[ \t]*\\("
  "std::(cout|cerr|clog|printf|puts)"
  "(^|[^A-Za-z_])f?printf[ \t]*\\(")
set(problems "")
file(GLOB files ${SOURCE_DIR}/${FOLDER}/*.cpp ${SOURCE_DIR}/${FOLDER}/*.h)
foreach(path ${files})
  file(STRINGS ${path} lines)
  foreach(line ${lines})
    # Comments may name what the rules leave to others.
    string(REGEX REPLACE "//.*$" "" code "${line}")
    foreach(pattern ${forbidden})
      if(code MATCHES "${pattern}")
        file(RELATIVE_PATH shown ${SOURCE_DIR} ${path})
        string(STRIP "${line}" shownLine)
        string(APPEND problems "  ${shown}: ${shownLine}\n")
        break()
      endif()
    endforeach()
  endforeach()
endforeach()
if(problems)
  message(FATAL_ERROR "The rules read the clock or the options, or show or print:\n${problems}")
endif()
