# The installed layout mirrors build/bin: the panel finds its libraries, settings and
# contract list beside itself, so everything of the program goes into one folder.
include(GNUInstallDirs)
set(KORVEL_INSTALL_DIR ${CMAKE_INSTALL_LIBDIR}/korvel)

# korvel_install_setting(<source> <name>): a settings file beside the programs, readable by its
# owner only (it holds tokens or credentials). A reinstall keeps the file that is already there:
# the user's values are never overwritten by the defaults.
function(korvel_install_setting source name)
  install(CODE "
    set(_dir \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${KORVEL_INSTALL_DIR}\")
    if(EXISTS \"\${_dir}/${name}\")
      message(STATUS \"Kept: \${_dir}/${name}\")
    else()
      file(INSTALL \"${source}\" DESTINATION \"\${_dir}\" RENAME \"${name}\"
           PERMISSIONS OWNER_READ OWNER_WRITE)
    endif()")
endfunction()
