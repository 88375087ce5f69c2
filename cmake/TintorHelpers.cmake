# One subsystem, one folder, one library: every .cpp in the folder belongs to it.
# A folder without sources yet becomes an interface library so dependents link unchanged.
function(tintor_subsystem name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  file(GLOB resources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
  if(sources)
    add_library(${name} STATIC ${sources} ${headers} ${resources})
    target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()
  set_property(GLOBAL APPEND PROPERTY TINTOR_SUBSYSTEMS ${name})
  set_property(TARGET ${name} PROPERTY TINTOR_SOURCE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
endfunction()

# Only screens may show anything: a library of the application (app/) whose name does not end in
# "_screens" must not link Qt Widgets, PrintSupport or Charts, nor a screens library. Executables
# and test programs are not libraries and may. Call once, after every subsystem is defined.
function(tintor_check_screen_links)
  set(forbidden Qt6::Widgets Qt6::PrintSupport Qt6::Charts Qt::Widgets Qt::PrintSupport Qt::Charts)
  get_property(subsystems GLOBAL PROPERTY TINTOR_SUBSYSTEMS)
  set(offenders "")
  foreach(name IN LISTS subsystems)
    get_target_property(dir ${name} TINTOR_SOURCE_DIR)
    file(RELATIVE_PATH relative ${CMAKE_SOURCE_DIR} ${dir})
    if(NOT relative MATCHES "^app/" OR name MATCHES "_screens$")
      continue()
    endif()
    get_target_property(type ${name} TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(links ${name} INTERFACE_LINK_LIBRARIES)
    else()
      get_target_property(links ${name} LINK_LIBRARIES)
    endif()
    if(NOT links)
      continue()
    endif()
    foreach(link IN LISTS links)
      if(link IN_LIST forbidden OR link MATCHES "_screens$")
        list(APPEND offenders "${name} (${relative}) links ${link}")
      endif()
    endforeach()
  endforeach()
  if(offenders)
    list(JOIN offenders "\n  " text)
    message(FATAL_ERROR "Only *_screens libraries may link Qt Widgets, PrintSupport or Charts:\n  ${text}\n"
      "Move the screens into a screens/ folder with a <subsystem>_screens target.")
  endif()
endfunction()

# One test program per folder under tests/, every .cpp in it, with the shared test main.
function(tintor_test_folder name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE tintor_testmain ${ARG_DEPS})
  # Value-parameterised cases are named by their index or their name generator, never by the bytes of
  # their parameter: those carry padding and pointers and change from one build to the next.
  gtest_discover_tests(${name}
    NO_PRETTY_VALUES
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 300)
endfunction()

# Sources that define a file-local name (anonymous namespace, static function, type alias) that
# another source of the same target defines too are compiled on their own in unity builds.
# Paths relative to the source root; call once, after every target is defined.
function(tintor_keep_out_of_unity)
  list(TRANSFORM ARGN PREPEND "${CMAKE_SOURCE_DIR}/" OUTPUT_VARIABLE kept_out)
  set(directories ${CMAKE_SOURCE_DIR})
  while(directories)
    list(POP_FRONT directories directory)
    get_property(subdirectories DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
    list(APPEND directories ${subdirectories})
    get_property(targets DIRECTORY ${directory} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
      get_target_property(sources ${target} SOURCES)
      if(NOT sources)
        continue()
      endif()
      get_target_property(source_dir ${target} SOURCE_DIR)
      foreach(source IN LISTS sources)
        cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${source_dir} NORMALIZE)
        if(source IN_LIST kept_out)
          set_source_files_properties(${source} TARGET_DIRECTORY ${target}
            PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
        endif()
      endforeach()
    endforeach()
  endwhile()
endfunction()
