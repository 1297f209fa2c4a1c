# Each folder of the program's code is a room: one library, whose CMakeLists names the rooms it may
# use by linking them. A room's headers are included as "<folder>/<name>.h"; its include path holds
# a link to its own folder alone (in the build folder), so an include of a room that the library
# does not link is not found and fails the build.

# quellon_room(TARGET): TARGET is the room of the current source folder.
function(quellon_room target)
    file(RELATIVE_PATH folder ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
    set(root ${CMAKE_BINARY_DIR}/rooms/${target})
    get_filename_component(parent ${root}/${folder} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${root}/${folder} SYMBOLIC)
    target_include_directories(${target} PUBLIC ${root})
endfunction()
