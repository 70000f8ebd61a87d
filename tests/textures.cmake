# The texture loader's native test makes its context with EGL (Mesa's
# surfaceless platform): no X server needed.
if(TARGET model_textures_test)
  find_package(OpenGL REQUIRED COMPONENTS EGL)
  target_link_libraries(model_textures_test PRIVATE OpenGL::EGL)
endif()
