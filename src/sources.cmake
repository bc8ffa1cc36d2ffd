# The programs' sources by folder, read by both builds: the host's (CMakeLists.txt) and the web
# page's (src/platform/web/CMakeLists.txt). Each list names what it is, so a build takes or leaves
# out a part by naming its list.

set(QUORVANTIS_SRC ${CMAKE_CURRENT_LIST_DIR})

# The interactive program's folders, as every machine runs them.
file(GLOB QUORVANTIS_BASE_SOURCES CONFIGURE_DEPENDS ${QUORVANTIS_SRC}/base/*.cpp)
file(GLOB QUORVANTIS_DISK_SOURCES CONFIGURE_DEPENDS ${QUORVANTIS_SRC}/disk/*.cpp)
file(GLOB QUORVANTIS_GFX_SOURCES CONFIGURE_DEPENDS ${QUORVANTIS_SRC}/gfx/*.cpp)
file(GLOB QUORVANTIS_MOUSE_SOURCES CONFIGURE_DEPENDS ${QUORVANTIS_SRC}/mouse/*.cpp)
file(GLOB QUORVANTIS_STATE_SOURCES CONFIGURE_DEPENDS ${QUORVANTIS_SRC}/state/*.cpp)
file(GLOB QUORVANTIS_WIDGETS_SOURCES CONFIGURE_DEPENDS ${QUORVANTIS_SRC}/widgets/*.cpp)
file(GLOB QUORVANTIS_TOOLS_SOURCES CONFIGURE_DEPENDS ${QUORVANTIS_SRC}/tools/*.cpp)
file(GLOB QUORVANTIS_STEREO_SOURCES CONFIGURE_DEPENDS ${QUORVANTIS_SRC}/stereo/*.cpp)
file(GLOB QUORVANTIS_FILES_SOURCES CONFIGURE_DEPENDS ${QUORVANTIS_SRC}/files/*.cpp)
file(GLOB QUORVANTIS_SHELL_SOURCES CONFIGURE_DEPENDS ${QUORVANTIS_SRC}/shell/*.cpp)

# The platform's shared part (adapter, driver and pump, key map, snapshot), less its libpng
# writers: the pages' PNG encoder and the snapshot's picture through it. The web page has the
# browser encode its snapshot instead.
set(QUORVANTIS_PLATFORM_PNG_SOURCES
  ${QUORVANTIS_SRC}/platform/png.cpp
  ${QUORVANTIS_SRC}/platform/snapshot_png.cpp)
file(GLOB QUORVANTIS_PLATFORM_SOURCES CONFIGURE_DEPENDS ${QUORVANTIS_SRC}/platform/*.cpp)
list(REMOVE_ITEM QUORVANTIS_PLATFORM_SOURCES ${QUORVANTIS_PLATFORM_PNG_SOURCES})

set(QUORVANTIS_PROGRAM_SOURCES
  ${QUORVANTIS_BASE_SOURCES} ${QUORVANTIS_DISK_SOURCES} ${QUORVANTIS_GFX_SOURCES} ${QUORVANTIS_MOUSE_SOURCES}
  ${QUORVANTIS_STATE_SOURCES} ${QUORVANTIS_WIDGETS_SOURCES} ${QUORVANTIS_TOOLS_SOURCES}
  ${QUORVANTIS_STEREO_SOURCES} ${QUORVANTIS_FILES_SOURCES} ${QUORVANTIS_SHELL_SOURCES}
  ${QUORVANTIS_PLATFORM_SOURCES})

# The companion's folders: its commands and the stereogram engine (libpng and giflib).
file(GLOB_RECURSE QUORVANTIS_RENDER_SOURCES CONFIGURE_DEPENDS ${QUORVANTIS_SRC}/render/*.cpp)
file(GLOB_RECURSE QUORVANTIS_SIRDS_SOURCES CONFIGURE_DEPENDS ${QUORVANTIS_SRC}/sirds/*.cpp)
set(QUORVANTIS_COMPANION_SOURCES ${QUORVANTIS_RENDER_SOURCES} ${QUORVANTIS_SIRDS_SOURCES})
# The print of the drawing and what of the companion it streams through (the engine, the canvas's
# depth source, the block pipeline, the texture tile), none of which reads or writes a file: all
# of the companion the web page's print panel takes.
set(QUORVANTIS_PRINT_SOURCES ${QUORVANTIS_SIRDS_SOURCES}
  ${QUORVANTIS_SRC}/render/render.cpp ${QUORVANTIS_SRC}/render/failure.cpp
  ${QUORVANTIS_SRC}/render/options.cpp
  ${QUORVANTIS_SRC}/render/pipeline/sirds_stream.cpp ${QUORVANTIS_SRC}/render/pipeline/beside_step.cpp
  ${QUORVANTIS_SRC}/render/sources/depth_source.cpp ${QUORVANTIS_SRC}/render/sources/texture_tile.cpp
  ${QUORVANTIS_SRC}/render/print/print.cpp)

# The machines, one of which each program links: the window, the scripted machine, the web page,
# and the companion's pages without a display.
file(GLOB QUORVANTIS_SDL_MACHINE_SOURCES CONFIGURE_DEPENDS ${QUORVANTIS_SRC}/platform/sdl/*.cpp)
file(GLOB QUORVANTIS_REPLAY_MACHINE_SOURCES CONFIGURE_DEPENDS
  ${QUORVANTIS_SRC}/platform/replay/*.cpp)
file(GLOB QUORVANTIS_WEB_MACHINE_SOURCES CONFIGURE_DEPENDS ${QUORVANTIS_SRC}/platform/web/*.cpp)
file(GLOB QUORVANTIS_PAGES_MACHINE_SOURCES CONFIGURE_DEPENDS
  ${QUORVANTIS_SRC}/platform/pages/*.cpp)
