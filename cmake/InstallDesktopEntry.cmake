# Runs while installing: writes the desktop entry with Exec naming the program under the prefix
# being installed to, and installs it. Set by the caller: zandle_entry_template,
# zandle_entry_written, zandle_program_in_prefix, zandle_entry_destination (both relative to the
# prefix).
set(program "${CMAKE_INSTALL_PREFIX}/${zandle_program_in_prefix}")
if(NOT IS_ABSOLUTE "${program}")
  get_filename_component(program "${program}" ABSOLUTE)
endif()
if(program MATCHES "[\n\r]")
  message(FATAL_ERROR "A desktop entry cannot run a program whose path has a line break: ${program}")
endif()

# The Exec key's rules: a path with reserved characters is double-quoted, with ", `, $ and \
# escaped inside the quotes; % is doubled everywhere; then the value's own string escape doubles
# every backslash.
set(exec "${program}")
string(REPLACE "%" "%%" exec "${exec}")
string(REGEX MATCH "[] \t\"'\\><~|&;$*?#`()[]" reserved "${exec}")
if(reserved)
  string(REGEX REPLACE "([\"`$\\])" "\\\\\\1" exec "${exec}")
  set(exec "\"${exec}\"")
endif()
string(REPLACE "\\" "\\\\" exec "${exec}")

file(READ "${zandle_entry_template}" entry)
string(REPLACE "@ZANDLE_EXEC@" "${exec}" entry "${entry}")
file(WRITE "${zandle_entry_written}" "${entry}")
file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/${zandle_entry_destination}" TYPE FILE FILES "${zandle_entry_written}")
