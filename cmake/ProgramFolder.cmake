# Copies the shipped program folder beside the executable. Files the program
# writes itself (QV_Desktop.ini, the database, saved grid layouts) are copied
# only when absent, so a rebuild never wipes an operator's data or settings.
add_custom_target(program_folder ALL
    COMMAND ${CMAKE_COMMAND}
        -DSRC=${QV_SOURCE_PROGRAM_DIR} -DDST=${QV_PROGRAM_DIR} -DRESET=OFF
        -P ${CMAKE_SOURCE_DIR}/cmake/SyncProgramFolder.cmake
    COMMENT "Updating the program folder"
    VERBATIM)

# Resets the program folder to the shipped state (removes the operator's data).
add_custom_target(reset_program_folder
    COMMAND ${CMAKE_COMMAND}
        -DSRC=${QV_SOURCE_PROGRAM_DIR} -DDST=${QV_PROGRAM_DIR} -DRESET=ON
        -P ${CMAKE_SOURCE_DIR}/cmake/SyncProgramFolder.cmake
    COMMENT "Resetting the program folder to the shipped state"
    VERBATIM)
