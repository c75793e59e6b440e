# cmake -DSOURCE=<help folder> -DDESTINATION=<folder> -P copy_help.cmake
# Copies the help pages and their images when the repository has them; a checkout without help pages builds a
# program whose help window says "Unable to display help".
if(EXISTS "${SOURCE}")
  file(COPY "${SOURCE}/" DESTINATION "${DESTINATION}")
endif()
