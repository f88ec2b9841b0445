# The methodology document MVMethod.pdf: written as a report template and set
# by the program's own report engine (`movara report`), beside the sample data
# so it is installed with it.
set(MOVARA_METHOD_TEMPLATE ${CMAKE_SOURCE_DIR}/data/templates/mvmethod.prt)
set(MOVARA_METHOD_PDF ${CMAKE_BINARY_DIR}/data/MVMethod.pdf)
add_custom_command(
  OUTPUT ${MOVARA_METHOD_PDF}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/data
  COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen
          $<TARGET_FILE:movara> report ${MOVARA_METHOD_TEMPLATE} --pdf ${MOVARA_METHOD_PDF}
  DEPENDS movara ${MOVARA_METHOD_TEMPLATE}
  COMMENT "Setting the methodology document MVMethod.pdf"
  VERBATIM)
add_custom_target(movara_methodology ALL DEPENDS ${MOVARA_METHOD_PDF})
