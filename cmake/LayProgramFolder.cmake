# Lays the shipped program folder (SRC) beside the executables (DEST) without undoing the
# user's changes there: the window saves its default preset and position file into DEST, and
# users drop their own frames into DEST/Frame. A shipped file is copied when DEST lacks it, and
# replaced only while DEST still holds the copy shipped last time (kept in SHIPPED).
# Usage: cmake -DSRC=... -DDEST=... -DSHIPPED=... -P LayProgramFolder.cmake
foreach(v SRC DEST SHIPPED)
  if(NOT DEFINED ${v})
    message(FATAL_ERROR "LayProgramFolder: ${v} is not set")
  endif()
endforeach()

file(GLOB_RECURSE files RELATIVE "${SRC}" LIST_DIRECTORIES false "${SRC}/*")
foreach(rel IN LISTS files)
  set(new "${SRC}/${rel}")
  set(have "${DEST}/${rel}")
  set(last "${SHIPPED}/${rel}")
  set(lay FALSE)
  if(NOT EXISTS "${have}")
    set(lay TRUE)
  elseif(EXISTS "${last}")
    file(SHA256 "${have}" have_sum)
    file(SHA256 "${last}" last_sum)
    file(SHA256 "${new}" new_sum)
    if(have_sum STREQUAL last_sum AND NOT have_sum STREQUAL new_sum)
      set(lay TRUE) # untouched by the user, and the shipped file changed
    endif()
  endif()
  if(lay)
    get_filename_component(dir "${have}" DIRECTORY)
    file(MAKE_DIRECTORY "${dir}")
    file(COPY_FILE "${new}" "${have}")
  endif()
  get_filename_component(dir "${last}" DIRECTORY)
  file(MAKE_DIRECTORY "${dir}")
  file(COPY_FILE "${new}" "${last}" ONLY_IF_DIFFERENT)
endforeach()
