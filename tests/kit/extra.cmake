# The window tests drive a real X server: input through XTest.
if(TARGET test_kit)
  pkg_check_modules(KIT_XTEST REQUIRED IMPORTED_TARGET x11 xtst)
  target_link_libraries(test_kit PRIVATE PkgConfig::KIT_XTEST)
endif()
