# The tool tests write their own signals with libsndfile and run the built offline host.
if(TARGET test_tools)
  pkg_check_modules(SNDFILE_T REQUIRED IMPORTED_TARGET sndfile)
  target_link_libraries(test_tools PRIVATE PkgConfig::SNDFILE_T)
  if(TARGET orvalen3)
    add_dependencies(test_tools orvalen3)
    target_compile_definitions(test_tools PRIVATE ORVALEN3_TOOL="$<TARGET_FILE:orvalen3>")
  endif()
endif()
# The peer a multichannel measurement is checked against.
if(TARGET test_tools)
  pkg_check_modules(EBUR128_T REQUIRED IMPORTED_TARGET libebur128)
  target_link_libraries(test_tools PRIVATE PkgConfig::EBUR128_T)
endif()
