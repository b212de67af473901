# The format tests load the deliverables the way a host does, so they must be built first.
if(TARGET test_formats)
  add_dependencies(test_formats Orvalen3-aax Orvalen3-vst3 Orvalen3-vst2)
  # The embedding host's own X connection: input through XTest, pictures through XGetImage.
  pkg_check_modules(XTEST REQUIRED IMPORTED_TARGET x11 xtst)
  target_link_libraries(test_formats PRIVATE ${CMAKE_DL_LIBS} PkgConfig::XTEST)
endif()


# A real-host session per plug-in format: 20 s of transport in real time each, so labelled slow.
if(TARGET test_formats)
  foreach(format LXVST VST3)
    add_test(NAME ArdourSession.${format}
             COMMAND test_formats --gtest_also_run_disabled_tests
                     --gtest_filter=*ArdourSessionFormats.DISABLED_RollsExportsSavesAndReloads/${format})
    set_tests_properties(ArdourSession.${format} PROPERTIES LABELS slow TIMEOUT 600)
  endforeach()
endif()

# Corner drags at several scales with tooltips shown over the panels: half a minute of real-time input.
if(TARGET test_formats)
  add_test(NAME EmbeddedEditorPictures.CornerResize
           COMMAND test_formats --gtest_also_run_disabled_tests
                   --gtest_filter=EmbeddedEditorPictures.DISABLED_CornerResizeLooksLikeAFreshOpenAtThatSize)
  set_tests_properties(EmbeddedEditorPictures.CornerResize PROPERTIES LABELS slow TIMEOUT 300)
endif()
