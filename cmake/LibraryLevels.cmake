# The library graph, lowest first. A library may link only libraries on a lower level; the
# check at the end of configuration fails when one links a library on its own level or above.
# A new library gets its level here before tavrin_library() will build it.
set(TAVRIN_LIBRARY_LEVELS
  platform=0
  platform_writer=1
  platform_ini=2
  platform_logs=2
  platform_audio_types=3
  platform_audio=4
  platform_controls=4
  platform_web=4
  common=5
  platform_links=6
  supportfile=6
  settings=7
  splits=8
  network=9
  splitwindows=9
  hardware=9
  demo_profile=9
  shell=10
  controller=10)

function(tavrin_library_level name out)
  foreach(entry ${TAVRIN_LIBRARY_LEVELS})
    string(REPLACE "=" ";" pair ${entry})
    list(GET pair 0 library)
    list(GET pair 1 level)
    if(library STREQUAL name)
      set(${out} ${level} PARENT_SCOPE)
      return()
    endif()
  endforeach()
  set(${out} "" PARENT_SCOPE)
endfunction()

# Called by tavrin_library(): a library without a level is an error, so the graph stays written down.
function(tavrin_register_library name)
  tavrin_library_level(${name} level)
  if(level STREQUAL "")
    message(FATAL_ERROR "Library '${name}' has no level in cmake/LibraryLevels.cmake")
  endif()
  set_property(GLOBAL APPEND PROPERTY TAVRIN_LIBRARIES ${name})
endfunction()

# Run once every library is defined.
function(tavrin_check_library_levels)
  get_property(libraries GLOBAL PROPERTY TAVRIN_LIBRARIES)
  set(faults "")
  foreach(library ${libraries})
    tavrin_library_level(${library} level)
    get_target_property(links ${library} LINK_LIBRARIES)
    get_target_property(interfaceLinks ${library} INTERFACE_LINK_LIBRARIES)
    foreach(linked ${links} ${interfaceLinks})
      if(NOT linked OR NOT linked IN_LIST libraries)
        continue()
      endif()
      tavrin_library_level(${linked} linkedLevel)
      if(NOT linkedLevel LESS level)
        string(APPEND faults "\n  ${library} (level ${level}) links ${linked} (level ${linkedLevel})")
      endif()
    endforeach()
  endforeach()
  if(faults)
    message(FATAL_ERROR "Libraries link upward or sideways:${faults}")
  endif()
endfunction()
