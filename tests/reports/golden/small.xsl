<?xml version="1.0" encoding="ISO-8859-1"?>
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
<xsl:template match="/">
<html>
<head>
<title><xsl:value-of select="visa/huvud"/></title>
</head>
<body>
<h2><xsl:value-of select="visa/huvud"/></h2>
<xsl:for-each select="visa/tabell">
<br/>
<table border="2">
<xsl:for-each select="rad">
<tr>
<td><xsl:value-of select="kolumn0"/></td>
<td><xsl:value-of select="kolumn1"/></td>
<td><xsl:value-of select="kolumn2"/></td>
<td><xsl:value-of select="kolumn3"/></td>
</tr>
</xsl:for-each>
</table>
</xsl:for-each>
<br/><hr/>
<address>databehandlingen utförd av BFTULOW64 bokföringstulo 2024</address>
<address>
<A HREF="https://tulo.example.org/">bokföringstulo</A>&#160;&#160;&#160;&#160;
<A HREF="mailto:info@tulo.example.org,support@tulo.example.org
?subject=visa export xml/xsl: BFTULOW64">
info@tulo.example.org</A>
</address>
</body>
</html>
</xsl:template>
</xsl:stylesheet>
