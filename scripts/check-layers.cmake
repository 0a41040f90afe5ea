# Checks the include rule of the layers: core includes no Qt Widgets, Gui or
# PrintSupport header and nothing above it; platform includes neither the shell
# nor a subsystem; the shell includes no subsystem; a subsystem includes no other
# subsystem's headers. Run as a test: cmake -DSOURCE_DIR=<src> -P check-layers.cmake
if(NOT SOURCE_DIR)
  message(FATAL_ERROR "SOURCE_DIR is not set")
endif()

file(GLOB folders LIST_DIRECTORIES true "${SOURCE_DIR}/*")
set(subsystems "")
foreach(folder ${folders})
  get_filename_component(name "${folder}" NAME)
  if(IS_DIRECTORY "${folder}" AND NOT name MATCHES "^(core|platform|shell)$")
    list(APPEND subsystems "${name}")
  endif()
endforeach()

# Qt headers of the widget modules, by module path or by the usual class names.
set(widget_headers
  "<Qt(Widgets|Gui|PrintSupport)/"
  "<Q(Widget|Application|GuiApplication|MainWindow|Mdi[A-Za-z]*|Dialog|MessageBox|FileDialog|Label|LineEdit|PushButton|[A-Za-z]*View|[A-Za-z]*Widget|Screen|Painter|Pixmap|Image|Icon|Font|FontMetrics|Color|Palette|Cursor|KeyEvent|MouseEvent|Printer|Action|Menu|MenuBar|ToolBar|Style|Layout|[HVG]BoxLayout|GridLayout|Frame|ComboBox|CheckBox|RadioButton|SpinBox|TextEdit|ScrollArea|Shortcut|Validator|Clipboard|Window)>"
  "<Qt(Widgets|Gui|PrintSupport)>")

set(faults "")
file(GLOB_RECURSE sources "${SOURCE_DIR}/*.h" "${SOURCE_DIR}/*.cpp")
foreach(source ${sources})
  file(RELATIVE_PATH relative "${SOURCE_DIR}" "${source}")
  string(REGEX MATCH "^[^/]+" layer "${relative}")
  if(layer STREQUAL relative)
    continue() # main.cpp sits above every layer
  endif()
  if(layer STREQUAL "core")
    set(forbidden platform shell ${subsystems})
  elseif(layer STREQUAL "platform")
    set(forbidden shell ${subsystems})
  elseif(layer STREQUAL "shell")
    set(forbidden ${subsystems})
  else()
    set(forbidden ${subsystems})
    list(REMOVE_ITEM forbidden "${layer}")
  endif()
  file(STRINGS "${source}" includes REGEX "^[ \t]*#[ \t]*include")
  foreach(line ${includes})
    foreach(folder ${forbidden})
      if(line MATCHES "[\"<]${folder}/")
        list(APPEND faults "${relative}: ${line}")
      endif()
    endforeach()
    if(layer STREQUAL "core")
      foreach(pattern ${widget_headers})
        if(line MATCHES "${pattern}")
          list(APPEND faults "${relative}: ${line}")
        endif()
      endforeach()
    endif()
  endforeach()
endforeach()

if(faults)
  list(JOIN faults "\n  " text)
  message(FATAL_ERROR "Includes against the layer rule (see docs/architecture.md):\n  ${text}")
endif()
message(STATUS "Every include follows the layer rule.")
