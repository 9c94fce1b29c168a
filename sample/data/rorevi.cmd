// Command file of the sample medium: command sections.
