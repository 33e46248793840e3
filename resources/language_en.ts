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
    <message>
        <source>标定图形长度无效，请重新绘制</source>
        <translation>The calibration shape has no usable length: please draw it again</translation>
    </message>
    <message>
        <source>长度应在0.001到100000之间</source>
        <translation>The length must be between 0.001 and 100000</translation>
    </message>
    <message>
        <source>提醒</source>
        <translation>Information</translation>
    </message>
</context>
<context>
    <name>ZorvatPlatformClass</name>
    <message>
        <source>打开</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>Ctrl+O</source>
        <translation>Ctrl+O</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>快速保存</source>
        <translation>QuickSave</translation>
    </message>
    <message>
        <source>撤销</source>
        <translation>Undo</translation>
    </message>
    <message>
        <source>Ctrl+Z</source>
        <translation>Ctrl+Z</translation>
    </message>
    <message>
        <source>配置</source>
        <translation>Set</translation>
    </message>
    <message>
        <source>适合窗口</source>
        <translation>FitWindow</translation>
    </message>
    <message>
        <source>适合宽度</source>
        <translation>FitWidth</translation>
    </message>
    <message>
        <source>适合高度</source>
        <translation>FitHeight</translation>
    </message>
    <message>
        <source>100%</source>
        <translation>100%</translation>
    </message>
    <message>
        <source>抓拍</source>
        <translation>Capture</translation>
    </message>
    <message>
        <source>冻结</source>
        <translation>Freeze</translation>
    </message>
    <message>
        <source>导出</source>
        <translation>Export</translation>
    </message>
    <message>
        <source>鼠标</source>
        <translation>Mouse</translation>
    </message>
    <message>
        <source>直线</source>
        <translation>Line</translation>
    </message>
    <message>
        <source>线</source>
        <translation>Line</translation>
    </message>
    <message>
        <source>水平线</source>
        <translation>Horizontal line</translation>
    </message>
    <message>
        <source>竖直线</source>
        <translation>Vertical line</translation>
    </message>
    <message>
        <source>平行线</source>
        <translation>ParLine</translation>
    </message>
    <message>
        <source>垂线</source>
        <translation>VerLine</translation>
    </message>
    <message>
        <source>角度</source>
        <translation>Ang</translation>
    </message>
    <message>
        <source>矩形</source>
        <translation>Rect</translation>
    </message>
    <message>
        <source>弧线</source>
        <translation>Arc</translation>
    </message>
    <message>
        <source>圆</source>
        <translation>Circle</translation>
    </message>
    <message>
        <source>同心圆</source>
        <translation>ConcentricCircles</translation>
    </message>
    <message>
        <source>多边形</source>
        <translation>Poly</translation>
    </message>
    <message>
        <source>线圆</source>
        <translation>LineCircle</translation>
    </message>
    <message>
        <source>双圆</source>
        <translation>TwoCircle</translation>
    </message>
    <message>
        <source>文字</source>
        <translation>Text</translation>
    </message>
    <message>
        <source>标定</source>
        <translation>Calibration</translation>
    </message>
    <message>
        <source>十字线</source>
        <translation>Crosshair</translation>
    </message>
    <message>
        <source>设备管理</source>
        <translation>Device</translation>
    </message>
    <message>
        <source>配置管理</source>
        <translation>Config</translation>
    </message>
    <message>
        <source>景深合成</source>
        <translation>Fusion</translation>
    </message>
    <message>
        <source>拼接</source>
        <translation>Split</translation>
    </message>
    <message>
        <source>电机管理</source>
        <translation>Motor</translation>
    </message>
    <message>
        <source>合成+拼接</source>
        <translation>Split+Fusion</translation>
    </message>
    <message>
        <source>菜单</source>
        <translation>Menu</translation>
    </message>
    <message>
        <source>合成图片…</source>
        <translation>Stack pictures…</translation>
    </message>
    <message>
        <source>导出标注图片…</source>
        <translation>Export annotated picture…</translation>
    </message>
    <message>
        <source>测量结果</source>
        <translation>Results</translation>
    </message>
    <message>
        <source>设置</source>
        <translation>Set</translation>
    </message>
    <message>
        <source>中文</source>
        <translation>中文</translation>
    </message>
    <message>
        <source>English</source>
        <translation>English</translation>
    </message>
    <message>
        <source>快捷键…</source>
        <translation>Keyboard shortcuts…</translation>
    </message>
</context>
<context>
    <name>ZorvatPlatform</name>
    <message>
        <source>确认要删除吗</source>
        <translation>Are you sure you want to delete it?</translation>
    </message>
    <message>
        <source>确认要删除所有吗</source>
        <translation>Are you sure you want to delete all?</translation>
    </message>
    <message>
        <source>提醒</source>
        <translation>Information</translation>
    </message>
    <message>
        <source>保存成功</source>
        <translation>Save Success</translation>
    </message>
    <message>
        <source>连接成功</source>
        <translation>Connect</translation>
    </message>
    <message>
        <source>断开连接</source>
        <translation>Disconnect</translation>
    </message>
    <message>
        <source>修改尚未保存，确定要退出吗？</source>
        <translation>Modifications have not been saved yet. Are you sure to quit?</translation>
    </message>
    <message>
        <source>信息尚未保存，是否确定退出?</source>
        <translation>The information has not been saved yet. Are you sure to quit?</translation>
    </message>
    <message>
        <source>是否确定要退出?</source>
        <translation>Are you sure to quit?</translation>
    </message>
    <message>
        <source>显示图片</source>
        <translation>ShowPicture</translation>
    </message>
    <message>
        <source>删除</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>删除所有</source>
        <translation>DeleteAll</translation>
    </message>
    <message>
        <source>当前没有页面</source>
        <translation>No pages currently available</translation>
    </message>
    <message>
        <source>当前没有图元</source>
        <translation>No items currently available</translation>
    </message>
    <message>
        <source>打开</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>融合完成</source>
        <translation>FusionCompletion</translation>
    </message>
    <message>
        <source>请至少选择两张图片</source>
        <translation>Choose at least two pictures</translation>
    </message>
    <message>
        <source>重做</source>
        <translation>Redo</translation>
    </message>
    <message>
        <source>撤销 (Ctrl+Z)</source>
        <translation>Undo (Ctrl+Z)</translation>
    </message>
    <message>
        <source>重做 (Ctrl+Y)</source>
        <translation>Redo (Ctrl+Y)</translation>
    </message>
</context>
<context>
    <name>UserAnswers</name>
    <message>
        <source>要显示的文字：</source>
        <translation>Text to show:</translation>
    </message>
    <message>
        <source>文字</source>
        <translation>Text</translation>
    </message>
</context>
<context>
    <name>CalibrationFlow</name>
    <message>
        <source>删除标定“%1”？</source>
        <translation>Delete calibration “%1”?</translation>
    </message>
    <message>
        <source>未标定</source>
        <translation>Not calibrated</translation>
    </message>
    <message>
        <source>已保存标定：%1</source>
        <translation>Calibration saved: %1</translation>
    </message>
</context>
<context>
    <name>LiveConnection</name>
    <message>
        <source>相机没有画面</source>
        <translation>The camera sends no picture</translation>
    </message>
    <message>
        <source>相机未提供该分辨率，实际为 %1*%2</source>
        <translation>The camera does not give that resolution; it gives %1*%2</translation>
    </message>
</context>
<context>
    <name>PageFiles</name>
    <message>
        <source>提醒</source>
        <translation>Information</translation>
    </message>
    <message>
        <source>可编辑测量</source>
        <translation>Editable measurements</translation>
    </message>
    <message>
        <source>_标注</source>
        <translation>_annotated</translation>
    </message>
    <message>
        <source>标注</source>
        <translation>annotated</translation>
    </message>
    <message>
        <source>导出标注图片</source>
        <translation>Export annotated picture</translation>
    </message>
    <message>
        <source>标注图片不能覆盖原图，请另选文件名</source>
        <translation>The annotated picture cannot replace the original: choose another name</translation>
    </message>
    <message>
        <source>合成图片</source>
        <translation>Stack pictures</translation>
    </message>
    <message>
        <source>保存失败：%1
%2</source>
        <translation>Saving failed: %1
%2</translation>
    </message>
    <message>
        <source>已保存：%1</source>
        <translation>Saved: %1</translation>
    </message>
    <message>
        <source>无法打开图片：%1
%2</source>
        <translation>Cannot open the picture: %1
%2</translation>
    </message>
    <message>
        <source>已导出：%1</source>
        <translation>Exported: %1</translation>
    </message>
    <message>
        <source>导出失败：%1
%2</source>
        <translation>Export failed: %1
%2</translation>
    </message>
</context>
<context>
    <name>StackFlow</name>
    <message>
        <source>合成图片</source>
        <translation>Stack pictures</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>正在合成第 %1 / %2 张：%3</source>
        <translation>Stacking picture %1 of %2: %3</translation>
    </message>
</context>
<context>
    <name>AlignmentSummary</name>
    <message>
        <source>对齐：%1 帧，预测 %2 帧，跳过 %3 帧</source>
        <translation>Aligned %1, predicted %2, skipped %3 frames</translation>
    </message>
    <message>
        <source>（不到一半的帧完成对齐，结果可能有重影）</source>
        <translation> (fewer than half the frames aligned: the picture may show doubled edges)</translation>
    </message>
</context>
<context>
    <name>FocusSeries</name>
    <message>
        <source>景深合成进行中</source>
        <translation>Focus series running</translation>
    </message>
    <message>
        <source>分辨率已改变，合成已停止</source>
        <translation>Resolution changed, focus series stopped</translation>
    </message>
    <message>
        <source>相机已断开，合成已停止</source>
        <translation>Camera disconnected, focus series stopped</translation>
    </message>
    <message>
        <source>相机拒绝了对焦，合成已停止</source>
        <translation>The camera refused the focus, focus series stopped</translation>
    </message>
    <message>
        <source>相机没有执行对焦，合成已停止</source>
        <translation>The camera did not focus, focus series stopped</translation>
    </message>
    <message>
        <source>相机画面已关闭，合成已停止</source>
        <translation>Live view closed, focus series stopped</translation>
    </message>
    <message>
        <source>合成已停止</source>
        <translation>Focus series stopped</translation>
    </message>
</context>
<context>
    <name>HandFocusSeries</name>
    <message>
        <source>已合成 %1 帧，跳过 %2 帧，用时 %3 秒</source>
        <translation>Stacked %1 frames, skipped %2, %3 s</translation>
    </message>
    <message>
        <source>无新细节，合成已自动停止</source>
        <translation>Nothing new came, hand-focus stacking stopped</translation>
    </message>
</context>
<context>
    <name>HandFocusWidget</name>
    <message>
        <source>手动调焦合成</source>
        <translation>Hand-focus stacking</translation>
    </message>
    <message>
        <source>开始后，用调焦旋钮把焦点慢慢转过样品（任意方向，可来回）；按停止或 Esc 结束</source>
        <translation>After Start, turn the focus knob slowly through the specimen (either way, back and forth too); Stop or Esc ends it</translation>
    </message>
    <message>
        <source>无新细节时自动停止</source>
        <translation>Stop when nothing new comes</translation>
    </message>
    <message>
        <source> 秒</source>
        <translation> s</translation>
    </message>
    <message>
        <source>停止</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>开始</source>
        <translation>Start</translation>
    </message>
</context>
<context>
    <name>MeasureStatus</name>
    <message>
        <source>三点共线，无法确定圆</source>
        <translation>Points on one line: no circle</translation>
    </message>
    <message>
        <source>未标定</source>
        <translation>Not calibrated</translation>
    </message>
    <message>
        <source>直线</source>
        <translation>Line</translation>
    </message>
    <message>
        <source>水平线</source>
        <translation>Horizontal line</translation>
    </message>
    <message>
        <source>竖直线</source>
        <translation>Vertical line</translation>
    </message>
    <message>
        <source>平行线</source>
        <translation>Parallel lines</translation>
    </message>
    <message>
        <source>垂线</source>
        <translation>Perpendicular</translation>
    </message>
    <message>
        <source>角度</source>
        <translation>Angle</translation>
    </message>
    <message>
        <source>矩形</source>
        <translation>Rectangle</translation>
    </message>
    <message>
        <source>弧线</source>
        <translation>Arc</translation>
    </message>
    <message>
        <source>圆</source>
        <translation>Circle</translation>
    </message>
    <message>
        <source>同心圆</source>
        <translation>Concentric circles</translation>
    </message>
    <message>
        <source>多边形</source>
        <translation>Polygon</translation>
    </message>
    <message>
        <source>线圆</source>
        <translation>Line to circle</translation>
    </message>
    <message>
        <source>双圆</source>
        <translation>Two circles</translation>
    </message>
    <message>
        <source>文字</source>
        <translation>Text</translation>
    </message>
    <message>
        <source>直线标定</source>
        <translation>Line calibration</translation>
    </message>
    <message>
        <source>圆标定</source>
        <translation>Circle calibration</translation>
    </message>
    <message>
        <source>已勾选点击聚焦：点击只对焦，不测量</source>
        <translation>Click to focus is ticked: clicks only refocus, they do not measure</translation>
    </message>
    <message>
        <source>%1：最多再点击 %2 次，双击结束</source>
        <translation>%1: up to %2 more clicks, double-click to finish</translation>
    </message>
    <message>
        <source>%1：再点击 %2 次</source>
        <translation>%1: %2 more clicks</translation>
    </message>
    <message>
        <source>同心圆间距未设置：在“配置”的“同心圆间距配置”中设置</source>
        <translation>No ring distances set: set them in Set, under the concentric circle distances</translation>
    </message>
    <message>
        <source>标定于 %1×%2，请在此分辨率下标定</source>
        <translation>Calibrated at %1×%2: calibrate at this resolution</translation>
    </message>
</context>
<context>
    <name>ShowWidget</name>
    <message>
        <source>列表</source>
        <translation>List</translation>
    </message>
    <message>
        <source>提醒</source>
        <translation>Information</translation>
    </message>
</context>
<context>
    <name>DeviceWidget</name>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
    <message>
        <source>flush</source>
        <translation>flush</translation>
    </message>
    <message>
        <source>显示所有相机</source>
        <translation>Show all cameras</translation>
    </message>
    <message>
        <source>发现 %1 个其他相机，勾选“显示所有相机”即可使用</source>
        <translation>%1 other cameras found: tick Show all cameras to use them</translation>
    </message>
    <message>
        <source>找到视频设备，但无权打开：请将当前用户加入 video 组后重新登录</source>
        <translation>Video devices were found but cannot be opened: add the current user to the video group and log in again</translation>
    </message>
    <message>
        <source>USB 端口 %1</source>
        <translation>USB port %1</translation>
    </message>
    <message>
        <source>序列号 %1</source>
        <translation>Serial %1</translation>
    </message>
</context>
<context>
    <name>FusionWidget</name>
    <message>
        <source>下次合成生效</source>
        <translation>Applies to the next series</translation>
    </message>
    <message>
        <source>起始位置(F)</source>
        <translation>StartPos</translation>
    </message>
    <message>
        <source>设置起点</source>
        <translation>SetStart</translation>
    </message>
    <message>
        <source>终止位置(F)</source>
        <translation>EndPos</translation>
    </message>
    <message>
        <source>设置终点</source>
        <translation>SetEnd</translation>
    </message>
    <message>
        <source>抓取间隔</source>
        <translation>CapInterval</translation>
    </message>
    <message>
        <source>抓取等待间隔(ms)</source>
        <translation>WaitInterval(ms)</translation>
    </message>
    <message>
        <source>抓拍张数:</source>
        <translation>CaptureNum:</translation>
    </message>
    <message>
        <source>1</source>
        <translation>1</translation>
    </message>
    <message>
        <source>当前进度:</source>
        <translation>CurrentProgress</translation>
    </message>
    <message>
        <source>自动对齐</source>
        <translation>Align frames</translation>
    </message>
    <message>
        <source>裁剪到共同区域</source>
        <translation>Crop to common area</translation>
    </message>
    <message>
        <source>对齐后，只保留每一帧都拍到的区域（边缘只有部分帧覆盖）</source>
        <translation>After aligning, keep only the area every frame shows (the edges are covered by some frames only)</translation>
    </message>
    <message>
        <source>开始</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>停止</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>起点与终点相同</source>
        <translation>Start and end are the same</translation>
    </message>
</context>
<context>
    <name>CameraSetWidget2</name>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
    <message>
        <source>聚焦模式</source>
        <translation>Focus Mode</translation>
    </message>
    <message>
        <source>聚焦</source>
        <translation>Focus</translation>
    </message>
    <message>
        <source>自动</source>
        <translation>Auto</translation>
    </message>
    <message>
        <source>一键</source>
        <translation>OneKey</translation>
    </message>
    <message>
        <source>手动</source>
        <translation>Hand</translation>
    </message>
    <message>
        <source>重置</source>
        <translation>Reset</translation>
    </message>
    <message>
        <source>聚焦区域</source>
        <translation>FocusArea</translation>
    </message>
    <message>
        <source>区域大小</source>
        <translation>AreaSize</translation>
    </message>
    <message>
        <source>小</source>
        <translation>Small</translation>
    </message>
    <message>
        <source>大</source>
        <translation>Big</translation>
    </message>
    <message>
        <source>水平</source>
        <translation>Horizontal</translation>
    </message>
    <message>
        <source>垂直</source>
        <translation>Vertical</translation>
    </message>
    <message>
        <source>对焦框</source>
        <translation>FocusFrame</translation>
    </message>
    <message>
        <source>点击聚焦</source>
        <translation>ClickFocus</translation>
    </message>
    <message>
        <source>曝光</source>
        <translation>Exposure</translation>
    </message>
    <message>
        <source>亮度</source>
        <translation>Brightness</translation>
    </message>
    <message>
        <source>增益</source>
        <translation>Gain</translation>
    </message>
    <message>
        <source>快门</source>
        <translation>Shutter</translation>
    </message>
    <message>
        <source>白平衡</source>
        <translation>White Balance</translation>
    </message>
    <message>
        <source>红</source>
        <translation>Red</translation>
    </message>
    <message>
        <source>绿</source>
        <translation>Green</translation>
    </message>
    <message>
        <source>蓝</source>
        <translation>Blue</translation>
    </message>
    <message>
        <source>翻转</source>
        <translation>Flip</translation>
    </message>
    <message>
        <source>功能</source>
        <translation>Function</translation>
    </message>
    <message>
        <source>色度</source>
        <translation>Chroma</translation>
    </message>
    <message>
        <source>饱和度</source>
        <translation>Saturation</translation>
    </message>
    <message>
        <source>对比度</source>
        <translation>Contrast</translation>
    </message>
    <message>
        <source>锐度</source>
        <translation>Sharpness</translation>
    </message>
    <message>
        <source>电子放大</source>
        <translation>Zoom</translation>
    </message>
    <message>
        <source>变倍</source>
        <translation>Zoom</translation>
    </message>
    <message>
        <source>MJPG质量</source>
        <translation>MJPG Quality</translation>
    </message>
    <message>
        <source>宽动态</source>
        <translation>WideDynamic</translation>
    </message>
    <message>
        <source>分辨率</source>
        <translation>Ratio</translation>
    </message>
    <message>
        <source>黑白</source>
        <translation>BlackAndWhite</translation>
    </message>
    <message>
        <source>消除反光</source>
        <translation>EliminateReflection</translation>
    </message>
    <message>
        <source>马达居中</source>
        <translation>Center</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>此相机不支持</source>
        <translation>Not supported by this camera</translation>
    </message>
    <message>
        <source>色温</source>
        <translation>Colour temperature</translation>
    </message>
    <message>
        <source>此相机没有对焦控制（请转动镜头上的调焦环），聚焦和景深合成不可用</source>
        <translation>This camera has no focus control (turn the focus ring on the lens): focus and focus stacking are not available</translation>
    </message>
    <message>
        <source>%1（%2）</source>
        <translation>%1 (%2)</translation>
    </message>
</context>
<context>
    <name>DrawChangeDialog</name>
    <message>
        <source>属性</source>
        <translation>Property</translation>
    </message>
    <message>
        <source>宽度</source>
        <translation>Width</translation>
    </message>
    <message>
        <source>颜色</source>
        <translation>Color</translation>
    </message>
    <message>
        <source>锁定</source>
        <translation>Lock</translation>
    </message>
    <message>
        <source>删除</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>确认要删除吗</source>
        <translation>Are you sure you want to delete it?</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
</context>
<context>
    <name>CrossDialog</name>
    <message>
        <source>最多 %1 条</source>
        <translation>At most %1 lines</translation>
    </message>
    <message>
        <source>十字线</source>
        <translation>Corss</translation>
    </message>
    <message>
        <source>横向数量：</source>
        <translation>HorNum:</translation>
    </message>
    <message>
        <source>纵向数量：</source>
        <translation>VerNum:</translation>
    </message>
    <message>
        <source>显示</source>
        <translation>Show</translation>
    </message>
    <message>
        <source>隐藏</source>
        <translation>Hide</translation>
    </message>
</context>
<context>
    <name>DrawSettingDialog</name>
    <message>
        <source>绘制设置</source>
        <translation>DrawSetting</translation>
    </message>
    <message>
        <source>绘制线配置</source>
        <translation>DrawingLineConfiguration</translation>
    </message>
    <message>
        <source>点粗</source>
        <translation>PointWidth:</translation>
    </message>
    <message>
        <source>点颜色</source>
        <translation>PointColor:</translation>
    </message>
    <message>
        <source>线宽</source>
        <translation>LineWidth:</translation>
    </message>
    <message>
        <source>线颜色</source>
        <translation>LineColor:</translation>
    </message>
    <message>
        <source>字体大小</source>
        <translation>FontSize:</translation>
    </message>
    <message>
        <source>字体颜色</source>
        <translation>FontColor:</translation>
    </message>
    <message>
        <source>十字线配置</source>
        <translation>CrossLineConfig</translation>
    </message>
    <message>
        <source>十字线宽</source>
        <translation>CrossWidth</translation>
    </message>
    <message>
        <source>十字线颜色</source>
        <translation>CrossColor</translation>
    </message>
    <message>
        <source>快速保存路径设置</source>
        <translation>QuickSavePath</translation>
    </message>
    <message>
        <source>反走样</source>
        <translation>Antialiasing</translation>
    </message>
    <message>
        <source>选择</source>
        <translation>Choose</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>同心圆间距配置</source>
        <translation>Concentric circle spacing</translation>
    </message>
    <message>
        <source>间距1</source>
        <translation>Spacing 1</translation>
    </message>
    <message>
        <source>间距2</source>
        <translation>Spacing 2</translation>
    </message>
    <message>
        <source>直线间距配置</source>
        <translation>Line spacing</translation>
    </message>
    <message>
        <source>比例尺</source>
        <translation>Scale bar</translation>
    </message>
    <message>
        <source>显示比例尺</source>
        <translation>Show scale bar</translation>
    </message>
    <message>
        <source>在已标定的页面、导出的标注图片和截图上显示比例尺</source>
        <translation>Shows a scale bar on calibrated pages, annotated exports and screenshots</translation>
    </message>
    <message>
        <source>位置</source>
        <translation>Corner</translation>
    </message>
    <message>
        <source>左上</source>
        <translation>Top left</translation>
    </message>
    <message>
        <source>右上</source>
        <translation>Top right</translation>
    </message>
    <message>
        <source>左下</source>
        <translation>Bottom left</translation>
    </message>
    <message>
        <source>右下</source>
        <translation>Bottom right</translation>
    </message>
    <message>
        <source>比例尺颜色</source>
        <translation>Scale bar colour</translation>
    </message>
</context>
<context>
    <name>CameraPanelFlow</name>
    <message>
        <source>此相机没有对焦控制，无法进行景深合成</source>
        <translation>This camera has no focus control: focus stacking is not possible</translation>
    </message>
    <message>
        <source>相机拒绝了设置：%1</source>
        <translation>The camera refused: %1</translation>
    </message>
</context>
<context>
    <name>CalibrationStore</name>
    <message>
        <source>最多保存 %1 个标定</source>
        <translation>At most %1 calibrations can be stored</translation>
    </message>
</context>
<context>
    <name>CameraCapture</name>
    <message>
        <source>无法加载相机后端：%1</source>
        <translation>the camera backend could not be loaded: %1</translation>
    </message>
</context>
<context>
    <name>FileStack</name>
    <message>
        <source>图片不完整（文件在图片结束前中断）</source>
        <translation>the picture is incomplete (the file ends before the picture does)</translation>
    </message>
    <message>
        <source>图片是空白的（整张图片没有任何细节）</source>
        <translation>the picture is blank (no detail anywhere)</translation>
    </message>
    <message>
        <source>%1 像素，第一张图片 %2 为 %3 像素</source>
        <translation>%1 pixels, the first picture %2 has %3 pixels</translation>
    </message>
    <message>
        <source>请至少选择两张图片</source>
        <translation>Please choose at least two pictures</translation>
    </message>
    <message>
        <source>无法打开图片：%1
%2</source>
        <translation>Cannot open the picture: %1
%2</translation>
    </message>
    <message>
        <source>图片尺寸不同：%1
%2</source>
        <translation>The pictures differ in size: %1
%2</translation>
    </message>
    <message>
        <source>已取消</source>
        <translation>Cancelled</translation>
    </message>
</context>
<context>
    <name>MainScene</name>
    <message>
        <source>测量记录过大（%1 字节，上限 %2 字节），未载入</source>
        <translation>The measurement record is too large (%1 bytes, at most %2 bytes) and was not loaded</translation>
    </message>
    <message>
        <source>%1 条测量记录超出上限（每张图片最多 %2 条，每条最多 %3 个点），未载入</source>
        <translation>%1 measurement records exceed the limits (at most %2 per picture, %3 points each) and were not loaded</translation>
    </message>
</context>
<context>
    <name>PictureIo</name>
    <message>
        <source>不是 BMP、JPEG 或 PNG 图片</source>
        <translation>Not a BMP, JPEG or PNG picture</translation>
    </message>
    <message>
        <source>无法读取图片尺寸</source>
        <translation>Cannot read the picture size</translation>
    </message>
    <message>
        <source>图片过大（%1×%2 像素，上限 %3 像素）</source>
        <translation>The picture is too large (%1×%2 pixels, at most %3 pixels)</translation>
    </message>
    <message>
        <source>图片无法解码：%1</source>
        <translation>The picture cannot be decoded: %1</translation>
    </message>
</context>
<context>
    <name>SafeFile</name>
    <message>
        <source>不是普通文件</source>
        <translation>Not a regular file</translation>
    </message>
    <message>
        <source>文件过大（%1 字节，上限 %2 字节）</source>
        <translation>The file is too large (%1 bytes, at most %2 bytes)</translation>
    </message>
</context>
<context>
    <name>CaliBrateComboBox</name>
    <message>
        <source>删除标定“%1”？</source>
        <translation>Delete calibration “%1”?</translation>
    </message>
    <message>
        <source>提醒</source>
        <translation>Information</translation>
    </message>
</context>
<context>
    <name>ResultsWindow</name>
    <message>
        <source>测量结果</source>
        <translation>Results</translation>
    </message>
    <message>
        <source>导出 CSV</source>
        <translation>Export CSV</translation>
    </message>
    <message>
        <source>提醒</source>
        <translation>Information</translation>
    </message>
    <message>
        <source>当前没有图元</source>
        <translation>There are no measurements</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>导出失败：%1
%2</source>
        <translation>Export failed: %1
%2</translation>
    </message>
    <message>
        <source>已导出：%1</source>
        <translation>Exported: %1</translation>
    </message>
</context>
<context>
    <name>MeasureTable</name>
    <message>
        <source>编号</source>
        <translation>No.</translation>
    </message>
    <message>
        <source>类型</source>
        <translation>Type</translation>
    </message>
    <message>
        <source>名称</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>计数</source>
        <translation>Count</translation>
    </message>
    <message>
        <source>平均值</source>
        <translation>Mean</translation>
    </message>
    <message>
        <source>标准差</source>
        <translation>SD</translation>
    </message>
    <message>
        <source>最小值</source>
        <translation>Min</translation>
    </message>
    <message>
        <source>最大值</source>
        <translation>Max</translation>
    </message>
</context>
<context>
    <name>RecentFiles</name>
    <message>
        <source>提醒</source>
        <translation>Information</translation>
    </message>
    <message>
        <source>文件不存在：%1
已从最近打开的文件中移除。</source>
        <translation>File not found: %1
It was removed from the recent files.</translation>
    </message>
    <message>
        <source>最近打开</source>
        <translation>Recent files</translation>
    </message>
    <message>
        <source>（无）</source>
        <translation>(none)</translation>
    </message>
    <message>
        <source>清除列表</source>
        <translation>Clear list</translation>
    </message>
</context>
<context>
    <name>PictureDrop</name>
    <message>
        <source>提醒</source>
        <translation>Information</translation>
    </message>
    <message>
        <source>只能打开 BMP、JPEG 和 PNG 图片，未打开：
%1</source>
        <translation>Only BMP, JPEG and PNG pictures can be opened. Not opened:
%1</translation>
    </message>
</context>
<context>
    <name>ToolKeys</name>
    <message>
        <source>打开</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>快速保存</source>
        <translation>Quick save</translation>
    </message>
    <message>
        <source>撤销</source>
        <translation>Undo</translation>
    </message>
    <message>
        <source>重做</source>
        <translation>Redo</translation>
    </message>
    <message>
        <source>删除所选测量</source>
        <translation>Delete the selected measurements</translation>
    </message>
    <message>
        <source>取消正在画的图形，或停止景深合成</source>
        <translation>Cancel the shape being drawn, or stop focus stacking</translation>
    </message>
    <message>
        <source>快捷键</source>
        <translation>Keyboard shortcuts</translation>
    </message>
    <message>
        <source>按键</source>
        <translation>Key</translation>
    </message>
    <message>
        <source>功能</source>
        <translation>Command</translation>
    </message>
</context>
<context>
    <name>RecordFlow</name>
    <message>
        <source>录像</source>
        <translation>Record</translation>
    </message>
    <message>
        <source>停止</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>延时拍摄</source>
        <translation>Time-lapse</translation>
    </message>
    <message>
        <source>录像设置</source>
        <translation>Recording options</translation>
    </message>
    <message>
        <source>录像格式</source>
        <translation>Recording format</translation>
    </message>
    <message>
        <source> 秒</source>
        <translation> s</translation>
    </message>
    <message>
        <source>延时拍摄间隔</source>
        <translation>Time-lapse interval</translation>
    </message>
    <message>
        <source>图片</source>
        <translation>Pictures</translation>
    </message>
    <message>
        <source>视频</source>
        <translation>Video</translation>
    </message>
    <message>
        <source>延时拍摄保存为</source>
        <translation>Save the time-lapse as</translation>
    </message>
    <message>
        <source>提醒</source>
        <translation>Information</translation>
    </message>
    <message>
        <source>已保存：%1</source>
        <translation>Saved: %1</translation>
    </message>
    <message>
        <source>录像已停止：%1</source>
        <translation>Recording stopped: %1</translation>
    </message>
    <message>
        <source>已录制的部分保存在：%1</source>
        <translation>What was recorded is in: %1</translation>
    </message>
    <message>
        <source>正在结束录像…</source>
        <translation>Finishing the recording…</translation>
    </message>
    <message>
        <source>延时拍摄 %1  %2 张  %3</source>
        <translation>Time-lapse %1  %2 pictures  %3</translation>
    </message>
    <message>
        <source>录像 %1  %2</source>
        <translation>Recording %1  %2</translation>
    </message>
    <message>
        <source>  丢帧 %1</source>
        <translation>  %1 frames dropped</translation>
    </message>
</context>
<context>
    <name>VideoRecorder</name>
    <message>
        <source>正在录像</source>
        <translation>Already recording</translation>
    </message>
    <message>
        <source>无法创建文件夹：%1</source>
        <translation>Cannot make the folder: %1</translation>
    </message>
    <message>
        <source>无法写入视频文件：%1</source>
        <translation>Cannot write the video file: %1</translation>
    </message>
    <message>
        <source>相机已断开</source>
        <translation>The camera was disconnected</translation>
    </message>
    <message>
        <source>无法录像：%1</source>
        <translation>Cannot record: %1</translation>
    </message>
    <message>
        <source>此系统无法写入 MP4，改为 AVI (MJPG)</source>
        <translation>This system cannot write MP4; recording AVI (MJPG) instead</translation>
    </message>
    <message>
        <source>磁盘空间不足</source>
        <translation>The disk is full</translation>
    </message>
    <message>
        <source>写入失败：%1</source>
        <translation>Writing failed: %1</translation>
    </message>
    <message>
        <source>写入失败</source>
        <translation>Writing failed</translation>
    </message>
</context>
</TS>
