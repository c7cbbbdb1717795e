<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de">
<context>
    <name>MainWindow_Player</name>
    <message><source>My projects</source><translation>Meine Projekte</translation></message>
    <message><source>Export video</source><translation>Video exportieren</translation></message>
</context>
<context>
    <name>MainWindow_SimpleTimeline_Toolbar</name>
    <message><source>Clear all</source><translation>Alles entfernen</translation></message>
    <message><source>Split</source><translation>Teilen</translation></message>
</context>
<context>
    <name>MainWindow_Titlebar</name>
    <message><source>Application settings</source><translation>Programmeinstellungen</translation></message>
    <message><source>Update available</source><translation>Aktualisierung verfügbar</translation></message>
</context>
</TS>
