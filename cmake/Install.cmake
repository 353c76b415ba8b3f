# `cmake --install <build> --prefix P`: the SDK as a package.
#   component sdk:      the static libraries a game links (the C interface, the host
#                       facade and every library below it; the scripted demo player apart),
#                       the public headers under include/zentu/, the CMake package
#                       (find_package(ZentuSDK CONFIG): Zentu::sdk, Zentu::demo), the
#                       pkg-config files zentu.pc and zentu-demo.pc, the SDK's images
#                       (share/zentu/QNSDK.bundle) and the sample game's bundle.
#   component programs: the sandbox server and the tools.
# Included at the end of the top CMakeLists.txt, once every target exists.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

# What a game links: the C interface and the C++ facade.
add_library(zentu_sdk INTERFACE)
target_link_libraries(zentu_sdk INTERFACE zentu_capi zentu_host)
target_include_directories(zentu_sdk INTERFACE $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>
                                               $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}/zentu>)
set_target_properties(zentu_sdk PROPERTIES EXPORT_NAME sdk)
set_target_properties(zentu_capi_demo PROPERTIES EXPORT_NAME demo)
add_library(Zentu::sdk ALIAS zentu_sdk)
add_library(Zentu::demo ALIAS zentu_capi_demo)

# The libraries are C++: a game linking them with a C toolchain needs the C++ runtime.
set_property(TARGET zentu_platform APPEND PROPERTY INTERFACE_LINK_LIBRARIES
             "$<INSTALL_INTERFACE:stdc++>" "$<INSTALL_INTERFACE:m>")
# A sanitized build's libraries need the sanitizer runtimes wherever they are linked.
if(ZENTU_SANITIZE)
  set(ZENTU_SANITIZE_LINK "-fsanitize=address,undefined")
  set_property(TARGET zentu_platform APPEND PROPERTY INTERFACE_LINK_OPTIONS
               "$<INSTALL_INTERFACE:${ZENTU_SANITIZE_LINK}>")
endif()

# The zentu_* libraries under the given targets, users before what they use (a
# static link order), through their link interfaces.
function(zentu_link_order out)
  set_property(GLOBAL PROPERTY ZENTU_ORDER_SEEN "")
  set_property(GLOBAL PROPERTY ZENTU_ORDER_POST "")
  foreach(t ${ARGN})
    _zentu_order_visit(${t})
  endforeach()
  get_property(post GLOBAL PROPERTY ZENTU_ORDER_POST)
  list(REVERSE post)
  set(${out} ${post} PARENT_SCOPE)
endfunction()
function(_zentu_order_visit target)
  get_property(seen GLOBAL PROPERTY ZENTU_ORDER_SEEN)
  if(target IN_LIST seen)
    return()
  endif()
  set_property(GLOBAL APPEND PROPERTY ZENTU_ORDER_SEEN ${target})
  get_target_property(deps ${target} INTERFACE_LINK_LIBRARIES)
  foreach(dep IN LISTS deps)
    if(dep MATCHES "^zentu_" AND TARGET ${dep})
      _zentu_order_visit(${dep})
    endif()
  endforeach()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "STATIC_LIBRARY")
    set_property(GLOBAL APPEND PROPERTY ZENTU_ORDER_POST ${target})
  endif()
endfunction()

zentu_link_order(ZENTU_SDK_LIBS zentu_capi zentu_host)
zentu_link_order(ZENTU_ALL_LIBS zentu_capi_demo zentu_capi zentu_host)
set(ZENTU_DEMO_LIBS ${ZENTU_ALL_LIBS})
list(REMOVE_ITEM ZENTU_DEMO_LIBS ${ZENTU_SDK_LIBS})

install(TARGETS zentu_sdk ${ZENTU_ALL_LIBS}
  EXPORT ZentuSDKTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT sdk
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} ${CMAKE_INSTALL_INCLUDEDIR}/zentu)

# Public headers: the C interface, and for C++ games the facade, its records and
# notification names, and the platform set-up (runtime, main queue, device
# profile, notification centre, log), with what they include.
install(FILES include/zentu/zentu.h include/zentu/zentu_demo.h
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/zentu COMPONENT sdk)
foreach(header host/ZentuSDK.h host/ZentuSDKRecords.h host/ZentuChannel.h
               platform/Runtime.h platform/Clock.h platform/MainQueue.h platform/NotificationCenter.h
               platform/Device.h platform/Log.h platform/Value.h)
  get_filename_component(dir ${header} DIRECTORY)
  install(FILES ${ZENTU_ROOT}/${header} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/zentu/${dir} COMPONENT sdk)
endforeach()

install(DIRECTORY ${ZENTU_ROOT}/resources/QNSDK.bundle DESTINATION ${CMAKE_INSTALL_DATADIR}/zentu COMPONENT sdk)
install(DIRECTORY ${ZENTU_ROOT}/demo/Bundle/ DESTINATION ${CMAKE_INSTALL_DATADIR}/zentu/sample-bundle COMPONENT sdk)

# The CMake package.
set(ZENTU_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/ZentuSDK)
install(EXPORT ZentuSDKTargets NAMESPACE Zentu:: DESTINATION ${ZENTU_CMAKE_DIR} COMPONENT sdk)
set(ZENTU_SHARE_DIR ${CMAKE_INSTALL_DATADIR}/zentu)
configure_package_config_file(${ZENTU_ROOT}/cmake/ZentuSDKConfig.cmake.in
  ${CMAKE_BINARY_DIR}/package/ZentuSDKConfig.cmake
  INSTALL_DESTINATION ${ZENTU_CMAKE_DIR}
  PATH_VARS ZENTU_SHARE_DIR CMAKE_INSTALL_BINDIR)
write_basic_package_version_file(${CMAKE_BINARY_DIR}/package/ZentuSDKConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/package/ZentuSDKConfig.cmake ${CMAKE_BINARY_DIR}/package/ZentuSDKConfigVersion.cmake
        DESTINATION ${ZENTU_CMAKE_DIR} COMPONENT sdk)

# pkg-config: relocatable (paths from the .pc file's own folder).
file(RELATIVE_PATH ZENTU_PC_TO_PREFIX /${CMAKE_INSTALL_LIBDIR}/pkgconfig /)
string(REGEX REPLACE "/$" "" ZENTU_PC_TO_PREFIX "${ZENTU_PC_TO_PREFIX}")
function(zentu_pc_libs out)
  set(flags "")
  foreach(lib ${ARGN})
    string(REGEX REPLACE "^zentu_" "-lzentu_" flag ${lib})
    string(APPEND flags " ${flag}")
  endforeach()
  set(${out} "${flags}" PARENT_SCOPE)
endfunction()
zentu_pc_libs(ZENTU_PC_SDK_LIBS ${ZENTU_SDK_LIBS})
zentu_pc_libs(ZENTU_PC_DEMO_LIBS ${ZENTU_DEMO_LIBS})
set(ZENTU_PC_EXTRA "-lstdc++ -lm -pthread ${ZENTU_SANITIZE_LINK}")
configure_file(${ZENTU_ROOT}/cmake/zentu.pc.in ${CMAKE_BINARY_DIR}/package/zentu.pc @ONLY)
configure_file(${ZENTU_ROOT}/cmake/zentu-demo.pc.in ${CMAKE_BINARY_DIR}/package/zentu-demo.pc @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/package/zentu.pc ${CMAKE_BINARY_DIR}/package/zentu-demo.pc
        DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT sdk)

# Programs: the sandbox server and the tools (those this build has).
foreach(program zentu-sandbox zentu-codec zentu-screenshot zentu-simulator zentu-demo)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT programs)
  endif()
endforeach()
