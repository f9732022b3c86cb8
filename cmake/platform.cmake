# Chooses the platform layer of the target OS.
if(WIN32)
  file(GLOB EXAMDRAW_PLATFORM_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/src/platform/win32/*.cpp)
  set(EXAMDRAW_PLATFORM_LIBRARIES dbghelp)
else()
  file(GLOB EXAMDRAW_PLATFORM_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/src/platform/posix/*.cpp)
  find_package(Threads REQUIRED)
  set(EXAMDRAW_PLATFORM_LIBRARIES Threads::Threads backtrace)
endif()
