<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>AboutDialog</name>
    <message>
        <source>Version %1</source>
        <translation>版本 %1</translation>
    </message>
    <message>
        <source>A desktop organiser that gathers the files on your desktop into translucent glass fences.</source>
        <translation>把桌面上的文件收进半透明玻璃围栏的桌面整理工具。</translation>
    </message>
    <message>
        <source>Released under the MIT License</source>
        <translation>以 MIT 许可证发布</translation>
    </message>
    <message>
        <source>About Zandle</source>
        <translation>关于 Zandle</translation>
    </message>
    <message>
        <source>Document: %1</source>
        <translation>文档：%1</translation>
    </message>
</context>
<context>
    <name>DrawView</name>
    <message>
        <source>Drag a rectangle to create a fence · Right-click / Esc to cancel</source>
        <translation>拖出矩形创建围栏 · 右键 / Esc 取消</translation>
    </message>
    <message>
        <source>Zandle: Draw New Fence</source>
        <translation>Zandle 框选新建围栏</translation>
    </message>
</context>
<context>
    <name>EmptyFence</name>
    <message>
        <source>Folder is empty</source>
        <translation>文件夹为空</translation>
    </message>
    <message>
        <source>Drag files here</source>
        <translation>把文件拖到这里</translation>
    </message>
</context>
<context>
    <name>ItemMenu</name>
    <message>
        <source>Open</source>
        <translation>打开</translation>
    </message>
    <message>
        <source>Show in File Manager</source>
        <translation>在文件管理器中显示</translation>
    </message>
    <message>
        <source>Move to Trash</source>
        <translation>移到回收站</translation>
    </message>
    <message>
        <source>Move to Desktop</source>
        <translation>移到桌面</translation>
    </message>
    <message>
        <source>Remove from Fence</source>
        <translation>从围栏移除</translation>
    </message>
</context>
<context>
    <name>Prompts</name>
    <message>
        <source>Move Files to Desktop</source>
        <translation>文件移到桌面</translation>
    </message>
    <message>
        <source>Leave Files in Place</source>
        <translation>文件留在原地</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
</context>
<context>
    <name>TrayMenu</name>
    <message>
        <source>Save Current Layout</source>
        <translation>保存当前布局</translation>
    </message>
    <message>
        <source>Show All Fences</source>
        <translation>显示所有围栏</translation>
    </message>
    <message>
        <source>Hide All Fences</source>
        <translation>隐藏所有围栏</translation>
    </message>
    <message>
        <source>Restore Desktop Icons</source>
        <translation>恢复桌面真实图标</translation>
    </message>
    <message>
        <source>Hide Desktop Icons</source>
        <translation>隐藏桌面真实图标</translation>
    </message>
    <message>
        <source>Exit Clean Desktop</source>
        <translation>退出清爽桌面</translation>
    </message>
    <message>
        <source>Clean Desktop</source>
        <translation>清爽桌面</translation>
    </message>
    <message>
        <source>Layout Snapshots</source>
        <translation>布局快照</translation>
    </message>
    <message>
        <source>New Empty Fence</source>
        <translation>新建空围栏</translation>
    </message>
    <message>
        <source>Draw New Fence</source>
        <translation>框选新建围栏</translation>
    </message>
    <message>
        <source>New Folder Portal…</source>
        <translation>新建文件夹门户…</translation>
    </message>
    <message>
        <source>Settings…</source>
        <translation>设置…</translation>
    </message>
    <message>
        <source>About Zandle</source>
        <translation>关于 Zandle</translation>
    </message>
    <message>
        <source>Quit Zandle</source>
        <translation>退出 Zandle</translation>
    </message>
</context>
</TS>
