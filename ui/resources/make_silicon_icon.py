# SPDX-License-Identifier: GPL-3.0-or-later
# Draws the 32x32 16-colour application icon as an XPM (band diagram of doped silicon).
# Run from this folder: python3 make_silicon_icon.py  (writes SiliconIcon.xpm)
W = H = 32
pal = {'k':'#000000','m':'#800000','g':'#008000','o':'#808000','n':'#000080','p':'#800080',
       't':'#008080','s':'#C0C0C0','d':'#808080','r':'#FF0000','l':'#00FF00','y':'#FFFF00',
       'b':'#0000FF','f':'#FF00FF','a':'#00FFFF','w':'#FFFFFF'}
img = [['n']*W for _ in range(H)]
def px(x,y,c):
    if 0<=x<W and 0<=y<H: img[y][x]=c
# bevelled frame
for i in range(W):
    px(i,0,'w'); px(0,i,'w'); px(i,31,'k'); px(31,i,'k')
    px(i,1,'s') if 0<i<31 else None; px(1,i,'s') if 0<i<31 else None
    px(i,30,'d') if 0<i<31 else None; px(30,i,'d') if 0<i<31 else None
# conduction band: aqua block with teal edge
for x in range(3,29):
    for y in range(4,9): px(x,y,'a' if y<8 else 't')
# valence band: red block with maroon edge
for x in range(3,29):
    for y in range(23,28): px(x,y,'r' if y>23 else 'm')
# donor level (yellow dashes) just below Ec, acceptor level (fuchsia dashes) just above Ev
for x in range(4,28,4):
    px(x,11,'y'); px(x+1,11,'y')
    px(x+2,20,'f') if x+2 > 11 else None; px(x+3,20,'f') if x+3 > 11 else None
# Fermi level: white line across the gap
for x in range(3,29): px(x,14,'w')
px(2,14,'s'); px(29,14,'s')
# electrons (green dots with lime centre) in the conduction band
for cx in (7,14,22):
    for dx,dy in ((0,0),(1,0),(0,1),(1,1)): px(cx+dx,5+dy,'l')
    px(cx-1,5,'g'); px(cx+2,6,'g')
# holes (hollow black rings) in the valence band
for cx in (10,19):
    for dx,dy in ((0,-1),(1,-1),(-1,0),(2,0),(-1,1),(2,1),(0,2),(1,2)): px(cx+dx,25+dy,'k')
# "Si" in silver between the levels, lower left
S = ["xxx","x..","xxx","..x","xxx"]
I = ["x",".","x","x","x"]
for r,row in enumerate(S):
    for c,ch in enumerate(row):
        if ch=='x': px(4+c,16+r,'s')
for r,row in enumerate(I):
    for c,ch in enumerate(row):
        if ch=='x': px(8+c,16+r,'s')
lines = ['/* XPM */','static const char* const SiliconIconXpm[] = {','"32 32 16 1",']
lines += ['"%s c %s",' % (k,v) for k,v in pal.items()]
lines += ['"%s",' % ''.join(r) for r in img[:-1]] + ['"%s"' % ''.join(img[-1]), '};']
open('SiliconIcon.xpm','w').write('\n'.join(lines)+'\n')
