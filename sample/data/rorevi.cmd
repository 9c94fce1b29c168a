// Command file of the sample medium: command sections, registry, copy and
// shortcut sections.

[COPY_FILE_INFO]

[SHORTCUT_INFO]
