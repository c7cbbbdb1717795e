<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>tst</name>
    <message>
        <source>Hello</source>
        <translation>Hello (en)</translation>
    </message>
</context>
</TS>
