# Copies the shipped program folder beside the executable. Files the program
# writes itself (QV_Desktop.ini, the database, saved grid layouts) are copied
# only when absent, so a rebuild never wipes an operator's data or settings.
add_custom_target(program_folder ALL
    COMMAND ${CMAKE_COMMAND}
        -DSRC=${QV_SOURCE_PROGRAM_DIR} -DDST=${QV_PROGRAM_DIR} -DRESET=OFF
        -P ${CMAKE_SOURCE_DIR}/cmake/SyncProgramFolder.cmake
    COMMENT "Updating the program folder"
    VERBATIM)

# The embedded database a fresh installation starts on: made by the program's
# own creation and loading code (tables, initial data, administrator "admin"
# with an empty password and every right) when Console/inidb/qvipact.db is
# absent, and left alone when it is there. A failed step fails the build and
# leaves no file behind.
add_custom_target(program_database ALL
    COMMAND qvinitdb ${QV_PROGRAM_DIR}
    COMMENT "Creating the embedded database of the program folder when it is absent"
    VERBATIM)
add_dependencies(program_database program_folder qvinitdb)

# Resets the program folder to the shipped state (removes the operator's data,
# the database included, and makes the shipped database again):
#   cmake --build build --target reset_program_folder
add_custom_target(reset_program_folder
    COMMAND ${CMAKE_COMMAND}
        -DSRC=${QV_SOURCE_PROGRAM_DIR} -DDST=${QV_PROGRAM_DIR} -DRESET=ON
        -P ${CMAKE_SOURCE_DIR}/cmake/SyncProgramFolder.cmake
    COMMAND qvinitdb ${QV_PROGRAM_DIR}
    COMMENT "Resetting the program folder to the shipped state"
    VERBATIM)
add_dependencies(reset_program_folder qvinitdb)
