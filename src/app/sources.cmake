list(APPEND KOLMO_CORE_SOURCES
  src/app/CommandLine.cpp src/app/CommandLine.h
  src/app/SharedState.cpp src/app/SharedState.h
  src/app/KolmoError.h
  src/app/SettingsFile.cpp src/app/SettingsFile.h
  src/app/SettingsStore.cpp src/app/SettingsStore.h
)
list(APPEND KOLMO_GUI_SOURCES
  src/app/Dialogs.cpp src/app/Dialogs.h
  src/app/Resources.cpp src/app/Resources.h
  src/app/Help.cpp src/app/Help.h
  src/app/InstanceMarker.cpp src/app/InstanceMarker.h
  src/app/Startup.cpp src/app/Startup.h
  src/app/QtTranslation.cpp src/app/QtTranslation.h
)
