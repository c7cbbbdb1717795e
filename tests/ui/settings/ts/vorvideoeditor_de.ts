<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de">
<context>
    <name>Dialog_Settings</name>
    <message><source>Settings</source><translation>Einstellungen</translation></message>
    <message><source>Language:</source><translation>Sprache:</translation></message>
    <message><source>Autosave:</source><translation>Automatische Speicherung:</translation></message>
    <message><source>Preview quality:</source><translation>Qualität der Vorschau:</translation></message>
    <message><source>Decoder engine:</source><translation>Dekodierungsverfahren:</translation></message>
    <message><source>Output audio device:</source><translation>Audio-Ausgabegerät:</translation></message>
    <message><source>Every minute</source><translation>Jede Minute</translation></message>
    <message numerus="yes">
        <source>Every %n minutes</source>
        <translation><numerusform>Jede %n Minute</numerusform><numerusform>Alle %n Minuten</numerusform></translation>
    </message>
    <message><source>Lowest</source><translation>Niedrigste</translation></message>
    <message><source>Low</source><translation>Niedrig</translation></message>
    <message><source>Normal</source><translation>Normal</translation></message>
    <message><source>DirectX 9</source><translation>DirectX 9</translation></message>
    <message><source>DirectX 11</source><translation>DirectX 11</translation></message>
    <message><source>Default sound device</source><translation>Standard-Audiogerät des Systems</translation></message>
    <message><source>Check for the updates automatically</source><translation>Automatisch nach Aktualisierungen des Programms suchen</translation></message>
    <message><source>Send anonymous usage stats</source><translation>Anonyme Nutzungsstatistiken senden</translation></message>
    <message><source>Use HW decoder</source><translation>Hardware-Dekodierung verwenden</translation></message>
    <message><source>Use HW encoder</source><translation>Hardware-Kodierung verwenden</translation></message>
    <message><source>Cancel</source><translation>Abbrechen</translation></message>
    <message><source>Ok</source><translation>OK</translation></message>
</context>
</TS>
