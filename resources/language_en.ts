<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>CalibrationWidget</name>
    <message>
        <source>标定</source>
        <translation>Calibration</translation>
    </message>
    <message>
        <source>名称</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>长度</source>
        <translation>Length</translation>
    </message>
    <message>
        <source>单位</source>
        <translation>Unit</translation>
    </message>
    <message>
        <source>实际像素：</source>
        <translation>Real Pixel:</translation>
    </message>
    <message>
        <source>光学尺：</source>
        <translation>Real Ruler:</translation>
    </message>
    <message>
        <source>标定参数不能为空</source>
        <translation>Calibration parameters cannot be empty</translation>
    </message>
    <message>
        <source>该标定已存在</source>
        <translation>Calibration exist</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
</context>
</TS>
