# The contact sheet: every control rendered into one PNG for a person to look at.
add_executable(orvalen3_contact_sheet ${CMAKE_CURRENT_SOURCE_DIR}/snapshot/ContactSheet.cpp)
target_include_directories(orvalen3_contact_sheet PRIVATE ${PROJECT_SOURCE_DIR}/tests)
target_link_libraries(orvalen3_contact_sheet PRIVATE orvalen3_core)
