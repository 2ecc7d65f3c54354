# The steps of docs/making-a-game.md, in a temporary folder outside the tree: install the built
# framework, make a game of its own (tinygame/: one level, one shop item, one component), build it
# with find_package(Kelvora), check its content and let the automatic player win its level.
#   cmake -DKELVORA_BUILD=<build dir> -DGENERATOR=<generator> -DCXX=<compiler> -P guide.cmake
cmake_minimum_required(VERSION 3.25)

set(tmp "$ENV{TMPDIR}")
if(NOT tmp)
  set(tmp /tmp)
endif()
string(RANDOM LENGTH 8 tag)
set(work "${tmp}/kelvora-guide-${tag}")
file(MAKE_DIRECTORY "${work}")
set(prefix "${work}/prefix")
set(game "${work}/tinygame")

function(fail message)
  file(REMOVE_RECURSE "${work}")
  message(FATAL_ERROR "${message}")
endfunction()

# Runs a step; fails the test with its output unless it exits with `expected`.
function(step name expected)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc STREQUAL "${expected}")
    fail("${name}: exit ${rc}, wanted ${expected}\n${out}\n${err}")
  endif()
  set(out "${out}" PARENT_SCOPE)
  set(err "${err}" PARENT_SCOPE)
endfunction()

# 1. Install the framework.
step(install 0 ${CMAKE_COMMAND} --install "${KELVORA_BUILD}" --prefix "${prefix}")
foreach(f lib/cmake/Kelvora/KelvoraConfig.cmake bin/kelvora include/kelvora/engine/scene/Component.h
          include/kelvora/src/core/KelvoManager.h include/kelvora/app/Cli.h share/kelvora/content/build.json)
  if(NOT EXISTS "${prefix}/${f}")
    fail("the installed package has no ${f}")
  endif()
endforeach()

# 2. A new game: the starter content, then the game's own files over it.
file(COPY "${prefix}/share/kelvora/content" DESTINATION "${game}")
file(COPY "${CMAKE_CURRENT_LIST_DIR}/tinygame/" DESTINATION "${game}")
set(settings_file "${game}/content/settings/GameSettings.json")
file(READ "${settings_file}" settings)
string(JSON settings SET "${settings}" gameId [["tiny.game"]])
string(JSON settings SET "${settings}" gameCategory
  [=[[{"categoryName": "CATEGORY_MEADOW", "levelObjects": ["templates/levels/Tiny1.json"], "unlimitLevel": false}]]=])
string(JSON settings SET "${settings}" shopItems
  [=[[{"name": "ITEM_CATEGORY_LOOK", "sprite": "Knob", "items": ["look/Red"]}]]=])
file(WRITE "${settings_file}" "${settings}")

# 3. Build it against the installed package.
step(configure 0 ${CMAKE_COMMAND} -S "${game}" -B "${game}/build" -G "${GENERATOR}" -DCMAKE_CXX_COMPILER=${CXX}
  -DCMAKE_PREFIX_PATH=${prefix} -DCMAKE_BUILD_TYPE=Release)
step(build 0 ${CMAKE_COMMAND} --build "${game}/build" -j 4)
set(tool "${game}/build/tinygame")

# 4. Its content checks clean with its own executable, which knows its component; the plain
#    installed tool does not, and says so.
step("tinygame check" 0 "${tool}" check)
step("installed kelvora check" 1 "${prefix}/bin/kelvora" check "${game}/content")
if(NOT out MATCHES "TinyGame.Beacon")
  fail("the installed tool should name the game's own component as unknown:\n${out}")
endif()

# 5. The automatic player wins its one level (and an idle player loses it), then again in a
#    whole session through the menu.
step("tinygame check --levels" 0 "${tool}" check --levels)
if(NOT out MATCHES "level 1-1 [^\n]*automatic won")
  fail("check --levels did not report the level won:\n${out}\n${err}")
endif()
step("tinygame run --autoplay" 0 "${tool}" run --headless --autoplay --levels 1 --data-dir "${work}/data")
if(NOT out MATCHES "\"levelsCompleted\":1")
  fail("the level was not won:\n${out}")
endif()

file(REMOVE_RECURSE "${work}")
message(STATUS "guide steps passed")
